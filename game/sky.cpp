// The sky: wave, cloud, the man on the island, the plane, and the machine gun.
#include "game/Form1.h"
#include "sound/KitSnd.h"

void TForm1::TimerWaveTimer(ui::Component* Sender) {
    Wave->SetLeft(static_cast<int>(NextRandom(800)) + 2);
    Wave->SetTop(static_cast<int>(NextRandom(60)) + 90);
    Wave->SetHeight(static_cast<int>(NextRandom(5)) + 2);

    Cloud->SetLeft(Cloud->Left() + static_cast<int>(NextRandom(2)));
    if (Cloud->Left() > 800) Cloud->SetLeft(-40);

    // Also takes back the explosion a hit left on him.
    Man->AssignPicture(*ManOrg);
    const int step = static_cast<int>(NextRandom(2));
    Man->SetLeft(G.ManWalkingLeft ? Man->Left() - step : Man->Left() + step);
    if (Man->Left() < 305) G.ManWalkingLeft = false;
    if (Man->Left() > 380) G.ManWalkingLeft = true;

    if (G.PlaneFlying && Plane->Top() < 154) {
        Plane->SetTop(Plane->Top() + static_cast<int>(NextRandom(3)));
    }
    if (G.PlaneFlying) return;

    // A waiting plane is placed afresh on every tick, the launching one included.
    if (NextRandom(50) == 1) G.PlaneFlying = true;
    if (NextRandom(2) == 1) {
        Plane->SetLeft(810);
        Plane->AssignPicture(*PlaneLeft);
        Plane->SetTop(static_cast<int>(NextRandom(30)) + 50);
        G.PlaneHeadingLeft = true;
    } else {
        Plane->SetLeft(-100);
        Plane->AssignPicture(*PlaneRight);
        Plane->SetTop(static_cast<int>(NextRandom(40)) + 50);
        G.PlaneHeadingLeft = false;
    }
}

void TForm1::TimerPlaneTimer(ui::Component* Sender) {
    if (G.PlaneFlying) {
        Sound(GameSound::EngineLoop).Play();  // a playing engine goes on, an ended one starts again
        Plane->SetLeft(G.PlaneHeadingLeft ? Plane->Left() - 4 : Plane->Left() + 4);

        // Low over the ship, alive or already a wreck.
        const bool crash = Plane->Top() > Boat->Top() && Plane->Left() > Boat->Left() - 10 &&
                           Plane->Left() + Plane->Width() < Boat->Left() + Boat->Width() + 10;
        if (crash) {
            WreckShip({GameSound::Hit});
            AddScore(250);
            Sound(GameSound::SubmarineBlast).Play();
            Plane->AssignPicture(*Explode);
            G.PlaneFlying = false;
            Sound(GameSound::EngineLoop).Stop();
            Sound(GameSound::BigExplosion).Restart();
        }
    }
    if (Plane->Left() > 810) G.PlaneFlying = false;
    if (Plane->Left() < -100) G.PlaneFlying = false;
}

// Game or no game: a burning plane can be shot again, for no points.
void TForm1::PlaneClick(ui::Component* Sender) {
    if (G.PlaneFlying) AddScore(250);
    Sound(GameSound::MachineGun).Restart();
    Sound(GameSound::SubmarineBlast).Play();
    Plane->AssignPicture(*Explode);
    G.PlaneFlying = false;
    Sound(GameSound::EngineLoop).Stop();
}

// Acts on the man on the island whichever picture of him was clicked, game or no game.
void TForm1::ManClick(ui::Component* Sender) {
    Sound(GameSound::MachineGun).Restart();
    Sound(GameSound::Cry).Restart();
    Man->AssignPicture(*Explode);
    Man->SetLeft(static_cast<int>(NextRandom(70)) + 310);
    AddScore(10);
}

// The machine gun's misses: a shot sounds only while a game runs.
void TForm1::Image2Click(ui::Component* Sender) {
    if (GameRunning()) Sound(GameSound::MachineGun).Restart();
}
void TForm1::IslandClick(ui::Component* Sender) {
    if (GameRunning()) Sound(GameSound::MachineGun).Restart();
}
void TForm1::CloudMouseDown(ui::Component* Sender, int Button, unsigned Shift, int X, int Y) {
    if (GameRunning()) Sound(GameSound::MachineGun).Restart();
}
void TForm1::PanelSkyClick(ui::Component* Sender) {
    if (GameRunning()) Sound(GameSound::MachineGun).Restart();
}
void TForm1::Panel7Click(ui::Component* Sender) {
    if (GameRunning()) Sound(GameSound::MachineGun).Restart();
}
