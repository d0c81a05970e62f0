// The sky: the plane's flight and crash, shooting the plane and the man, and the machine
// gun's misses.
#include <algorithm>

#include "tests/game/scenario.h"

namespace scenario {
namespace {

using Sky = Scenario;

class SceneryDraws : public Sky, public testing::WithParamInterface<bool> {};

// The first scenery tick, at 100 ms, follows a submarine tick of eight draws (no mines move
// before a game). A waiting plane is placed afresh on every tick, the launching one included.
TEST_P(SceneryDraws, SceneryTickDrawsInItsOrderAndPlacesAWaitingPlane) {
    const bool launches = GetParam();
    S().Wait(50);
    G().PlaneFlying = false;
    G().Random.state = StateWhere([&](RandomSource& r) {
        for (int i = 0; i < 8 + 5; ++i) r.Next(1);
        return (r.Next(50) == 1) == launches && r.Next(2) == (launches ? 1u : 0u);
    });
    RandomSource next = Foresee();
    for (int i = 0; i < 8; ++i) next.Next(1);
    const int waveLeft = static_cast<int>(next.Next(800)) + 2;
    const int waveTop = static_cast<int>(next.Next(60)) + 90;
    const int waveHeight = static_cast<int>(next.Next(5)) + 2;
    const int cloudLeft = F().Cloud->Left() + static_cast<int>(next.Next(2));
    const int manLeft = F().Man->Left() - static_cast<int>(next.Next(2));
    next.Next(50);
    next.Next(2);
    const int planeTop = static_cast<int>(next.Next(launches ? 30 : 40)) + 50;

    S().Wait(50);
    EXPECT_EQ(G().Random.state, next.state);
    const Json dump = Dump();
    const Json& s = dump["sprites"];
    EXPECT_EQ(s["Wave"][0], waveLeft);
    EXPECT_EQ(s["Wave"][1], waveTop);
    EXPECT_EQ(s["Wave"][3], waveHeight);
    EXPECT_EQ(s["Cloud"][0], cloudLeft);
    EXPECT_EQ(s["Man"][0], manLeft);
    EXPECT_EQ(dump["PlaneFlying"], launches);
    EXPECT_EQ(dump["PlaneHeadingLeft"], launches);
    EXPECT_EQ(s["Plane"][0], launches ? 810 : -100);
    EXPECT_EQ(s["Plane"][1], planeTop);
    EXPECT_EQ(s["Plane"][5], launches ? "PlaneLeft" : "PlaneRight");
}

INSTANTIATE_TEST_SUITE_P(Launch, SceneryDraws, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "LaunchingTick" : "WaitingTick";
                         });

TEST_F(Sky, FlyingPlaneSinksOnlyAbove154) {
    G().PlaneFlying = true;
    F().Plane->SetTop(153);
    S().Wait(100 * 20);
    EXPECT_GE(F().Plane->Top(), 154);
    EXPECT_LE(F().Plane->Top(), 155);
}

struct FlightCase {
    bool headingLeft;
    int start;
    int lastFlying;  // Left after 227 ticks
    int end;         // after 228
};

class Flight : public Sky, public testing::WithParamInterface<FlightCase> {};

// Far above the ship, so that it cannot crash on the way.
TEST_P(Flight, CrossingTakes228FlightTicksWithTheEngineOnEach) {
    const FlightCase& c = GetParam();
    NewGame();
    S().Wait(3200);  // a TimerPlane tick has just run
    G().PlaneFlying = true;
    G().PlaneHeadingLeft = c.headingLeft;
    F().Plane->SetLeft(c.start);
    F().Plane->SetTop(-1000);
    Sounds();

    S().Wait(227 * 50);
    EXPECT_TRUE(G().PlaneFlying);
    EXPECT_EQ(F().Plane->Left(), c.lastFlying);
    int engine = Count(Sounds(), {"Play", 11});
    S().Wait(50);
    EXPECT_FALSE(G().PlaneFlying);
    EXPECT_EQ(F().Plane->Left(), c.end);
    engine += Count(Sounds(), {"Play", 11});
    EXPECT_EQ(engine, 228);
}

INSTANTIATE_TEST_SUITE_P(Sides, Flight,
                         testing::Values(FlightCase{true, 810, -98, -102},
                                         FlightCase{false, -100, 808, 812}));

struct CrashCase {
    int dx, dy;  // of the plane from the ship, after its step
    bool wreck;  // the ship is already destroyed
    bool crashes;
};

class Crash : public Sky, public testing::WithParamInterface<CrashCase> {};

// The flight tick at 3350 ms comes after TimerSub's alone: the ship stands still until 3360
// and no scenery tick sinks the plane first.
TEST_P(Crash, PlaneLowOverTheShipDestroysItForTwoHundredFiftyPoints) {
    const CrashCase& c = GetParam();
    NewGame();
    S().Wait(3320);
    F().Boat->SetLeft(400);
    F().Boat->SetTop(144);
    G().BoatAlive = !c.wreck;
    G().PlaneFlying = true;
    G().PlaneHeadingLeft = false;
    F().Plane->SetLeft(400 + c.dx - 4);
    F().Plane->SetTop(144 + c.dy);
    Sounds();

    S().Wait(30);
    ASSERT_EQ(F().Plane->Left(), 400 + c.dx);
    Json d = Dump();
    EXPECT_EQ(d["Score"], c.crashes ? "250" : "0");
    EXPECT_EQ(d["PlaneFlying"], !c.crashes);
    EXPECT_EQ(d["BoatAlive"], !c.crashes && !c.wreck);
    EXPECT_EQ(d["timers"]["TimerDod"], c.crashes);
    std::vector<SoundOp> sounds;
    for (const Json& op : d["sounds"]) sounds.emplace_back(op[0], op[1]);
    const auto engine = std::find(sounds.begin(), sounds.end(), SoundOp{"Play", 11});
    ASSERT_NE(engine, sounds.end());
    std::vector<SoundOp> flight(engine, sounds.end());
    if (c.crashes) {
        EXPECT_EQ(flight,
                  (std::vector<SoundOp>{
                      {"Play", 11}, {"Restart", 8}, {"Play", 6}, {"Stop", 11}, {"Restart", 1}}));
        EXPECT_EQ(d["sprites"]["Boat"], Json::array({400, 144, 62, 23, true, "Explode"}));
        EXPECT_EQ(d["sprites"]["Plane"][5], "Explode");
        EXPECT_EQ(d["sprites"]["Plane"][2], 20);
        EXPECT_EQ(d["sprites"]["Plane"][3], 20);
    } else {
        EXPECT_EQ(flight, (std::vector<SoundOp>{{"Play", 11}}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Crash,
    testing::Values(CrashCase{0, 0, false, false}, CrashCase{0, 1, false, true},
                    CrashCase{-10, 1, false, false}, CrashCase{-9, 1, false, true},
                    CrashCase{52, 1, false, false}, CrashCase{51, 1, false, true},
                    CrashCase{0, 1, true, true}));

TEST_F(Sky, ShootingThePlaneScoresOnlyWhileItFlies) {
    NewGame();
    S().KeyUp(49);  // a key release during a game shows the plane
    G().PlaneFlying = true;
    F().Plane->SetLeft(400);
    F().Plane->SetTop(20);
    Sounds();
    const std::vector<SoundOp> shot = {{"Restart", 9}, {"Play", 6}, {"Stop", 11}};

    S().Click(405, kSkyTop + 25);
    EXPECT_EQ(F().Score->Caption(), "250");
    EXPECT_FALSE(G().PlaneFlying);
    EXPECT_EQ(F().Plane->GetPicture().source, "Explode");
    EXPECT_EQ(Sounds(), shot);

    S().Click(405, kSkyTop + 25);  // the burning plane
    EXPECT_EQ(F().Score->Caption(), "250");
    EXPECT_EQ(Sounds(), shot);
}

class ManHit : public Sky, public testing::WithParamInterface<bool> {};

// The man on the island during a game, or his picture on the help panel at any time: both
// hit the man on the island.
TEST_P(ManHit, HittingTheManScoresTenAndMovesHim) {
    const bool onHelpPanel = GetParam();
    int x, y;
    if (onHelpPanel) {
        S().Menu("Help1");
        x = 256 + 178 + 2;
        y = 120 + 166 + 2;
    } else {
        NewGame();
        x = F().Man->Left() + 2;
        y = kSkyTop + F().Man->Top() + 2;
    }
    RandomSource next = Foresee();
    const int left = static_cast<int>(next.Next(70)) + 310;
    Sounds();

    S().Click(x, y);
    EXPECT_EQ(F().Score->Caption(), "10");
    EXPECT_EQ(F().Man->Left(), left);
    EXPECT_EQ(F().Man->GetPicture().source, "Explode");
    EXPECT_EQ(F().Man->Width(), 5);
    EXPECT_EQ(Sounds(), (std::vector<SoundOp>{{"Restart", 9}, {"Restart", 10}}));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ManHit, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "HelpPanelOutsideAGame" : "IslandInAGame";
                         });

struct GunCase {
    const char* target;
    bool press;  // a right-button press: only the cloud answers it
    int x, y;    // on the game screen
};

class Gun : public Sky, public testing::WithParamInterface<std::tuple<GunCase, bool>> {};

TEST_P(Gun, MissFiresAShotOnlyDuringAGame) {
    const auto& [c, inGame] = GetParam();
    if (inGame) NewGame();
    F().Wave->SetLeft(-100);  // out of the way of every target
    F().Plane->SetLeft(-500);
    const int x = c.x < 0 ? F().Cloud->Left() + 10 : c.x;
    Sounds();

    if (c.press) {
        S().RightClick(x, c.y);
    } else {
        S().Click(x, c.y);
    }
    const std::vector<SoundOp> expected =
        inGame ? std::vector<SoundOp>{{"Restart", 9}} : std::vector<SoundOp>{};
    EXPECT_EQ(Sounds(), expected) << c.target;
    EXPECT_EQ(F().Score->Caption(), "0");
}

INSTANTIATE_TEST_SUITE_P(
    Targets, Gun,
    testing::Combine(testing::Values(GunCase{"PanelSky", false, 100, kSkyTop + 100},
                                     GunCase{"Image2", false, 600, kSkyTop + 60},
                                     GunCase{"Island", false, 300, kSkyTop + 116},
                                     GunCase{"Cloud", true, -1, kSkyTop + 30},
                                     GunCase{"Panel7", false, 400, kWaterTop + 159}),
                     testing::Bool()));

}  // namespace
}  // namespace scenario
