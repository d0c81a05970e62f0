// The ship and its depth charges: sailing and wrapping, drops from the keyboard and the
// mouse, the charges' way down, and the mines' boxes against the ship's.
#include "tests/game/scenario.h"

namespace scenario {
namespace {

using Ship = Scenario;

ui::Image& Sprite(TForm1& form, const char* name) {
    auto* image = dynamic_cast<ui::Image*>(form.FindComponent(name));
    EXPECT_NE(image, nullptr) << name;
    return *image;
}

struct ChargeCase {
    const char* drop;  // the script line that drops it
    int startTop;
    int ticksTo441;
    int ticksToFree;
};

class ChargeRoad : public Ship, public testing::WithParamInterface<ChargeCase> {};

// Both drops start one above a multiple of 4, so every charge passes Top 441 exactly.
TEST_P(ChargeRoad, SinksDetonatesAtTheFloorAndFreesItsSlot) {
    const ChargeCase& c = GetParam();
    NewGame();  // at t = 0: TimerBoat ticks every 40 ms from here
    Sounds();
    S().Execute(c.drop);
    ui::Image& charge = *F().Bomb1;
    ASSERT_EQ(G().ChargeState[0], 1);
    EXPECT_EQ(charge.Top(), c.startTop);
    EXPECT_EQ(charge.Left(), F().Boat->Left() + 30);
    EXPECT_TRUE(charge.Visible());
    EXPECT_EQ(Sounds(), (std::vector<SoundOp>{{"Restart", 3}}));

    S().Wait(40 * (c.ticksTo441 - 1));
    EXPECT_EQ(charge.Top(), 437);
    Sounds();

    S().Wait(40);
    EXPECT_EQ(charge.Top(), 441);
    EXPECT_EQ(G().ChargeState[0], 2);
    EXPECT_EQ(charge.GetPicture().source, "Explode");
    EXPECT_EQ(charge.Width(), 20);
    EXPECT_EQ(Count(Sounds(), {"Restart", 12}), 1);

    S().Wait(40 * (c.ticksToFree - c.ticksTo441 - 1));
    EXPECT_EQ(charge.Top(), 469);
    EXPECT_EQ(G().ChargeState[0], 2);
    EXPECT_EQ(Count(Sounds(), {"Restart", 12}), 0);  // only the first tick past 440 sounds

    S().Wait(40);
    EXPECT_EQ(G().ChargeState[0], 0);
    EXPECT_EQ(charge.Top(), 1);
    // Parked out of sight, it keeps the explosion until it is dropped again.
    EXPECT_TRUE(charge.Visible());
    EXPECT_EQ(charge.GetPicture().source, "Explode");
    EXPECT_EQ(charge.Width(), 20);

    S().Execute(c.drop);
    EXPECT_EQ(G().ChargeState[0], 1);
    EXPECT_EQ(charge.GetPicture().source, "Bomb");
    EXPECT_EQ(charge.Width(), 6);
    EXPECT_EQ(charge.Height(), 6);
}

INSTANTIATE_TEST_SUITE_P(Drops, ChargeRoad,
                         testing::Values(ChargeCase{"keyup 32", 157, 71, 79},
                                         ChargeCase{"keyup 40", 157, 71, 79},
                                         ChargeCase{"click 700 300", 77, 91, 99}));

TEST_F(Ship, SixthDropDoesNothingAndPlaysNothing) {
    NewGame();
    for (int i = 0; i < 5; ++i) S().KeyUp(32);
    EXPECT_EQ(Count(Sounds(), {"Restart", 3}), 5);
    Json before = Dump();
    EXPECT_EQ(before["ChargeState"], Json::parse("[1,1,1,1,1]"));

    S().KeyUp(32);
    S().Click(700, 300);
    Json after = Dump();
    EXPECT_EQ(after["sounds"], Json::array());
    EXPECT_EQ(after["sprites"], before["sprites"]);
    EXPECT_EQ(after["ChargeState"], before["ChargeState"]);
}

TEST_F(Ship, WreckDropsFromTheMouseButNotFromTheKeyboard) {
    NewGame();
    SinkShipWithMine();
    Sounds();

    S().KeyUp(32);
    EXPECT_EQ(G().ChargeState[0], 0);
    EXPECT_EQ(Sounds(), std::vector<SoundOp>{});

    S().Click(700, 300);
    EXPECT_EQ(G().ChargeState[0], 1);
    EXPECT_EQ(F().Bomb1->Top(), 77);
    EXPECT_EQ(F().Bomb1->Left(), F().Boat->Left() + 30);
    EXPECT_EQ(Sounds(), (std::vector<SoundOp>{{"Restart", 3}}));
}

TEST_F(Ship, NoDropOutsideAGame) {
    S().Click(700, 300);
    S().KeyUp(32);
    EXPECT_EQ(Dump()["ChargeState"], Json::parse("[0,0,0,0,0]"));
}

struct WrapCase {
    bool headingLeft;
    int start;
    int lefts[3];  // after each of three ticks
};

class Wrap : public Ship, public testing::WithParamInterface<WrapCase> {};

TEST_P(Wrap, ShipWrapsBelowMinus50AndAbove790) {
    const WrapCase& c = GetParam();
    NewGame();
    F().Boat->SetLeft(c.start);
    G().BoatHeadingLeft = c.headingLeft;
    for (int left : c.lefts) {
        S().Wait(40);
        EXPECT_EQ(F().Boat->Left(), left);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Edges, Wrap,
    testing::Values(WrapCase{false, -70, {790, -50, -48}}, WrapCase{true, -70, {790, 788, 786}},
                    WrapCase{false, 790, {-50, -48, -46}}, WrapCase{false, 788, {790, -50, -48}},
                    WrapCase{true, -50, {790, 788, 786}}, WrapCase{true, -48, {-50, 790, 788}}));

TEST_F(Ship, TurningTakesEffectFromTheNextTick) {
    NewGame();
    S().KeyUp(37);
    EXPECT_TRUE(G().BoatHeadingLeft);
    EXPECT_EQ(F().Boat->GetPicture().source, "BoatLeft");
    EXPECT_EQ(F().Boat->Left(), -70);
    S().KeyUp(37);  // the same heading again still assigns the picture
    S().KeyUp(39);
    EXPECT_FALSE(G().BoatHeadingLeft);
    EXPECT_EQ(F().Boat->GetPicture().source, "BoatRight");
}

// A TimerBoat tick that no other timer shares: the ship at Left 400 sails to 402 and bobs as
// the draws foreseen now say. Returns the ship's box as the mine test will see it.
struct Box {
    int left, top;
};

class QuietBoatTick : public Ship {
  protected:
    Box SetUpShip() {
        NewGame();
        S().Wait(3200);  // past the start-up death-timer tick, at a multiple of 200 ms
        F().Boat->SetLeft(400);
        F().Boat->SetTop(144);
        RandomSource next = Foresee();
        next.Next(200);
        const bool bobs = next.Next(20) == 0;
        return {402, bobs ? 145 : 144};
    }
};

struct BoatDrawCase {
    bool alive;
    std::uint32_t ambience;  // the first draw, of 200; 0 stands for any silent value
    bool bob, sink;          // the second draw is 0, the third 1
    std::vector<SoundOp> sounds;
    int top;
};

class BoatDraws : public QuietBoatTick, public testing::WithParamInterface<BoatDrawCase> {};

// Three draws on every tick, in the order 200, 20, 5, whatever the ship's state.
TEST_P(BoatDraws, EveryTickDrawsAmbienceBobAndSink) {
    const BoatDrawCase& c = GetParam();
    SetUpShip();
    G().BoatAlive = c.alive;
    G().Random.state = StateWhere([&](RandomSource& r) {
        const std::uint32_t ambience = r.Next(200);
        const bool silent = c.ambience == 0 && (ambience == 0 || ambience > 3);
        return (silent || ambience == c.ambience) && (r.Next(20) == 0) == c.bob &&
               (r.Next(5) == 1) == c.sink;
    });
    RandomSource expected = Foresee();
    for (int i = 0; i < 3; ++i) expected.Next(1);
    Sounds();

    S().Wait(40);
    EXPECT_EQ(G().Random.state, expected.state);
    EXPECT_EQ(Sounds(), c.sounds);
    EXPECT_EQ(F().Boat->Top(), c.top);
    EXPECT_EQ(F().Boat->Left(), 402);  // a wreck drifts on
}

INSTANTIATE_TEST_SUITE_P(Draws, BoatDraws,
                         testing::Values(BoatDrawCase{true, 1, true, false, {{"Restart", 4}}, 145},
                                         BoatDrawCase{true, 2, false, true, {{"Restart", 5}}, 144},
                                         BoatDrawCase{true, 3, false, false, {{"Restart", 2}}, 144},
                                         BoatDrawCase{false, 0, true, false, {}, 144},
                                         BoatDrawCase{false, 0, false, true, {}, 145}));

struct MineCase {
    const char* mine;
    int dx, dy;  // from the ship's top-left corner
    bool touches;
};

class MineMargins : public QuietBoatTick, public testing::WithParamInterface<MineCase> {};

// The mines are hidden and free here: only their boxes count.
TEST_P(MineMargins, MineTouchesTheShipInsideItsMargins) {
    const MineCase& c = GetParam();
    const Box ship = SetUpShip();
    ui::Image& mine = Sprite(F(), c.mine);
    mine.SetLeft(ship.left + c.dx);
    mine.SetTop(ship.top + c.dy);
    ASSERT_FALSE(mine.Visible());

    S().Wait(40);
    ASSERT_EQ(F().Boat->Left(), ship.left);
    ASSERT_EQ(F().Boat->Top(), ship.top);
    EXPECT_EQ(!G().BoatAlive, c.touches);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MineMargins,
    testing::Values(MineCase{"SubBomb1", 1, 10, true}, MineCase{"SubBomb1", 0, 10, false},
                    MineCase{"Sub2Bomb1", 1, 10, true}, MineCase{"SubBomb2", 1, 10, false},
                    MineCase{"SubBomb2", 5, 10, false}, MineCase{"SubBomb2", 6, 10, true},
                    MineCase{"Sub2Bomb3", 5, 10, false}, MineCase{"Sub2Bomb3", 6, 10, true},
                    MineCase{"SubBomb1", 10, 5, false}, MineCase{"SubBomb1", 10, 6, true},
                    MineCase{"Sub2Bomb2", 10, 6, true}, MineCase{"SubBomb1", 10, 22, true},
                    MineCase{"SubBomb1", 10, 23, false}, MineCase{"SubBomb3", 61, 10, true},
                    MineCase{"SubBomb3", 62, 10, false}));

TEST_F(QuietBoatTick, MineHitExplodesTheShipInPlaceAndEveryMineAboveItsKeel) {
    const Box ship = SetUpShip();
    F().SubBomb2->SetLeft(ship.left + 20);
    F().SubBomb2->SetTop(ship.top + 10);
    F().Sub2Bomb1->SetLeft(700);  // far to the side, but above the keel
    F().Sub2Bomb1->SetTop(100);
    F().Sub2Bomb3->SetLeft(ship.left + 20);  // under the ship
    F().Sub2Bomb3->SetTop(ship.top + 23);
    Sounds();

    S().Wait(40);
    EXPECT_FALSE(G().BoatAlive);
    EXPECT_TRUE(F().TimerDod->Enabled());
    std::vector<SoundOp> sounds = Sounds();
    ASSERT_GE(sounds.size(), 2u);
    EXPECT_EQ(std::vector<SoundOp>(sounds.end() - 2, sounds.end()),
              (std::vector<SoundOp>{{"Restart", 1}, {"Restart", 8}}));
    const Json dump = Dump();
    const Json& d = dump["sprites"];
    EXPECT_EQ(d["Boat"], Json::array({ship.left, ship.top, 62, 23, true, "Explode"}));
    EXPECT_EQ(d["SubBomb2"][5], "Explode");
    EXPECT_EQ(d["Sub2Bomb1"][5], "Explode");
    EXPECT_EQ(d["Sub2Bomb1"][2], 20);
    EXPECT_EQ(d["Sub2Bomb3"][5], "SubBomb");
    EXPECT_EQ(d["SubBomb1"][5], "SubBomb");  // parked at Top 400
    EXPECT_EQ(dump["SubMineState"], Json::parse("[0,0,0]"));

    // The wreck sinks on; another touch does nothing.
    S().Wait(160);
    Sounds();
    F().SubBomb2->SetLeft(F().Boat->Left() + 20);
    F().SubBomb2->SetTop(F().Boat->Top() + 10);
    S().Wait(40);
    std::vector<SoundOp> again = Sounds();
    EXPECT_EQ(Count(again, {"Restart", 1}), 0);
    EXPECT_EQ(Count(again, {"Restart", 8}), 0);
}

}  // namespace
}  // namespace scenario
