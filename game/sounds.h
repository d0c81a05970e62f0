#pragma once
// The game's thirteen sounds, numbered as they stand in the sound library's stream. The game
// plays them by these names; the bank generator (tools/soundbank) makes them in this order.
enum class GameSound : int {
    MineLaunch = 0,      // a submarine sends up a mine
    BigExplosion = 1,    // the ship is wrecked
    SonarPing = 2,       // ambience
    GunReport = 3,       // a depth charge leaves the ship
    Ducks = 4,           // ambience
    Surf = 5,            // ambience
    SubmarineBlast = 6,  // a submarine or the plane is destroyed
    NewGameTune = 7,     // a new game starts
    Hit = 8,             // a mine bursts, or hits the ship
    MachineGun = 9,      // a shot at the sky
    Cry = 10,            // the man on the island is hit
    EngineLoop = 11,     // the plane in flight
    DepthCharge = 12,    // a charge detonates at the bottom
};
constexpr int kGameSoundCount = 13;
