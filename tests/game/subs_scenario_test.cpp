// The submarines and their mines: kills and their reward, the way back, the mines' homing
// and burst, and the turn-away zones.
#include <algorithm>
#include <string_view>

#include "tests/game/scenario.h"

namespace scenario {
namespace {

using Subs = Scenario;

// Steps the random source back: the state before the draw that left it at `state`.
std::uint32_t Before(std::uint32_t state, int draws) {
    constexpr std::uint32_t kInverse = 3645876429u;  // of 134775813, modulo 2^32
    for (int i = 0; i < draws; ++i) state = (state - 1u) * kInverse;
    return state;
}

TEST(RandomStepBack, UndoesTheDraws) {
    RandomSource r;
    r.state = Before(0xDEADBEEFu, 3);
    r.Next(1), r.Next(1), r.Next(1);
    EXPECT_EQ(r.state, 0xDEADBEEFu);
}

// In a game started at t = 0, the tick at 3250 ms is TimerSub's (and the silent TimerPlane's)
// alone: TimerBoat ticks at 3240 and 3280.
class QuietSubTickInGame : public Subs {
  protected:
    void SetUp() override {
        Subs::SetUp();
        NewGame();
        S().Wait(3240);
        Sounds();
    }
};

struct KillCase {
    bool second;
    int difficultyGain;
};

class Kill : public QuietSubTickInGame, public testing::WithParamInterface<KillCase> {};

TEST_P(Kill, ChargeInsideTheBoxDestroysTheSubmarineForFiveHundredPoints) {
    const KillCase& c = GetParam();
    ui::Image& target = *(c.second ? F().Sub2 : F().Sub);
    ui::Image& other = *(c.second ? F().Sub : F().Sub2);
    target.SetLeft(300);
    target.SetTop(300);
    other.SetLeft(100);
    other.SetTop(440);
    G().Difficulty = 20;

    auto place = [&](int slot, int state, int left, int top) {
        G().ChargeState[slot] = state;
        F().Charges()[slot]->SetLeft(left);
        F().Charges()[slot]->SetTop(top);
    };
    place(0, 1, 333, 313);  // in the middle of the submarine
    place(1, 1, 700, 100);  // sinking, above it
    place(2, 0, 700, 400);  // free, below its top edge
    place(3, 2, 700, 200);  // already exploded, above it
    place(4, 1, 700, 350);  // sinking, below its top edge

    S().Wait(10);
    Json d = Dump();
    EXPECT_EQ(d["Score"], "500");
    EXPECT_EQ(d["Difficulty"], 20 + c.difficultyGain);
    EXPECT_EQ(d[c.second ? "Sub2Alive" : "SubAlive"], false);
    EXPECT_EQ(d[c.second ? "SubAlive" : "Sub2Alive"], true);
    EXPECT_EQ(d["ChargeState"], Json::parse("[2,2,0,2,2]"));
    const Json& s = d["sprites"];
    EXPECT_EQ(s["Bomb1"][5], "Explode");
    EXPECT_EQ(s["Bomb2"][5], "Bomb");
    EXPECT_EQ(s["Bomb3"][5], "Explode");
    EXPECT_EQ(s["Bomb4"][5], "Bomb");
    EXPECT_EQ(s["Bomb5"][5], "Explode");
    const Json& sub = s[c.second ? "Sub2" : "Sub"];
    EXPECT_EQ(sub[2], 66);  // the explosion fills the submarine's own box
    EXPECT_EQ(sub[3], 26);
    EXPECT_EQ(sub[5], "Explode");
    EXPECT_EQ(d["timers"]["TimerDod"], true);
    std::vector<SoundOp> sounds;
    for (const Json& op : d["sounds"]) sounds.emplace_back(op[0], op[1]);
    sounds.resize(std::min<std::size_t>(sounds.size(), 2));  // a flying plane's engine follows
    EXPECT_EQ(sounds, (std::vector<SoundOp>{{"Restart", 12}, {"Restart", 6}}));

    // The charge still overlaps the wreck on later ticks: no second reward.
    const std::uint64_t killed = Now();
    ASSERT_TRUE(WaitUntil([&] { return c.second ? G().Sub2Alive : G().SubAlive; }, 3000));
    EXPECT_EQ(Now() - killed, 3000u);
    d = Dump();
    EXPECT_EQ(d["Score"], "500");
    EXPECT_EQ(Count(Sounds(), {"Restart", 6}), 0);
    const Json& back = d["sprites"][c.second ? "Sub2" : "Sub"];
    EXPECT_EQ(back[1], 470);
    EXPECT_EQ(back[5], "SubLeft");
    // The death timer's draw is the last of this moment.
    const auto state = d["RandomState"].get<std::uint32_t>();
    EXPECT_EQ(back[0], static_cast<int>((std::uint64_t{state} * 800) >> 32) + 10);
    EXPECT_EQ(d[c.second ? "Sub2HeadingLeft" : "SubHeadingLeft"], true);
    EXPECT_EQ(d[c.second ? "Sub2Climbing" : "SubClimbing"], true);
}

INSTANTIATE_TEST_SUITE_P(Submarines, Kill, testing::Values(KillCase{false, 10}, KillCase{true, 5}));

TEST_F(QuietSubTickInGame, OneChargeStrikesBothOverlappingSubmarines) {
    for (ui::Image* sub : {F().Sub, F().Sub2}) {
        sub->SetLeft(300);
        sub->SetTop(300);
    }
    G().ChargeState[0] = 1;
    F().Bomb1->SetLeft(333);
    F().Bomb1->SetTop(313);
    S().Wait(10);
    EXPECT_EQ(Dump()["Score"], "1000");
    EXPECT_EQ(G().Difficulty, 15);
    EXPECT_FALSE(G().SubAlive);
    EXPECT_FALSE(G().Sub2Alive);
}

struct CornerCase {
    int dx, dy;  // of the charge's corner from the submarine's, after its step
    bool strikes;
};

class Corner : public QuietSubTickInGame, public testing::WithParamInterface<CornerCase> {};

// The submarine's step on this tick is foreseen: sideways by its heading, vertically when
// its first draw is 0.
TEST_P(Corner, OnlyACornerStrictlyInsideStrikes) {
    F().Sub->SetLeft(300);
    F().Sub->SetTop(300);
    G().SubHeadingLeft = true;
    G().SubClimbing = true;
    RandomSource next = Foresee();
    const int top = next.Next(5) == 0 ? 298 : 300;
    F().Bomb1->SetLeft(299 + GetParam().dx);
    F().Bomb1->SetTop(top + GetParam().dy);
    G().Difficulty = 0;  // no turn zones beyond the box

    S().Wait(10);
    EXPECT_EQ(!G().SubAlive, GetParam().strikes);
    EXPECT_EQ(F().Score->Caption(), GetParam().strikes ? "500" : "0");
}

INSTANTIATE_TEST_SUITE_P(Borders, Corner,
                         testing::Values(CornerCase{1, 1, true}, CornerCase{0, 1, false},
                                         CornerCase{1, 0, false}, CornerCase{65, 25, true},
                                         CornerCase{66, 25, false}, CornerCase{65, 26, false}));

// In attract mode the tick at 150 ms is TimerSub's alone (TimerWave ticks at 100 and 200).
class QuietSubTick : public Subs {
  protected:
    void SetUp() override {
        Subs::SetUp();
        S().Wait(100);
    }
};

struct HomingCase {
    const char* mine;
    int slot;  // 0..2
    int difficulty;
    int fromTarget;  // the mine's Left minus the ship's middle
    int move;        // sideways, with the homing draw near the top of its range
};

class Homing : public QuietSubTick, public testing::WithParamInterface<HomingCase> {};

TEST_P(Homing, MineDriftsTowardTheShipUpToItsLimit) {
    const HomingCase& c = GetParam();
    auto* mine = dynamic_cast<ui::Image*>(F().FindComponent(c.mine));
    ASSERT_NE(mine, nullptr);
    const bool second = std::string_view(c.mine).starts_with("Sub2");
    (second ? G().Sub2MineState : G().SubMineState)[c.slot] = 1;
    const int target = F().Boat->Left() + 31;
    mine->SetLeft(target + c.fromTarget);
    mine->SetTop(300);
    G().Difficulty = c.difficulty;

    // Eight draws every tick, then the homing draw of slots 1 and 2; it lands at 0.996 of
    // the range, so the mine moves by the limit less one.
    constexpr std::uint32_t kHomingDraw = 0xFF000000u;
    G().Random.state = Before(kHomingDraw, 9);

    S().Wait(50);
    EXPECT_EQ(mine->Top(), 298);
    EXPECT_EQ(mine->Left() - (target + c.fromTarget), c.move);
    EXPECT_EQ(G().Random.state, c.slot < 2 ? kHomingDraw : Before(kHomingDraw, 1));
}

INSTANTIATE_TEST_SUITE_P(
    Limits, Homing,
    testing::Values(HomingCase{"SubBomb1", 0, 0, 100, -1}, HomingCase{"SubBomb1", 0, 49, 100, -1},
                    HomingCase{"SubBomb1", 0, 50, 100, -2}, HomingCase{"Sub2Bomb2", 1, 99, 100, -2},
                    HomingCase{"Sub2Bomb2", 1, 100, 100, -3},
                    HomingCase{"SubBomb2", 1, 299, -100, 3},
                    HomingCase{"Sub2Bomb1", 0, 300, -100, 4},
                    HomingCase{"SubBomb1", 0, 1000, -100, 4},
                    // At the ship's middle a mine moves right.
                    HomingCase{"SubBomb1", 0, 0, 0, 1},
                    // The third slot always steps one pixel and draws nothing.
                    HomingCase{"SubBomb3", 2, 300, 100, -1}, HomingCase{"Sub2Bomb3", 2, 0, 0, 1},
                    HomingCase{"SubBomb3", 2, 0, -100, 1}));

class BurstSound : public QuietSubTick, public testing::WithParamInterface<int> {};

// Sound 8 comes once, on the tick the mine's Top is 167 or 166; the slot is free again
// fourteen ticks after the burst.
TEST_P(BurstSound, MinePlaysItsBurstOnceOnItsWayUp) {
    G().SubMineState[0] = 1;
    F().SubBomb1->SetTop(GetParam());
    F().SubBomb1->SetLeft(F().Boat->Left() + 31);
    Sounds();

    int bursts = 0, burstTop = 0, burstTick = 0, freeTick = 0;
    for (int tick = 1; tick <= 60; ++tick) {
        S().Wait(50);
        if (Count(Sounds(), {"Restart", 8}) > 0) {
            ++bursts;
            burstTop = F().SubBomb1->Top();
            burstTick = tick;
            EXPECT_EQ(G().SubMineState[0], 2);
            EXPECT_EQ(F().SubBomb1->GetPicture().source, "Explode");
        }
        if (G().SubMineState[0] == 0 && freeTick == 0) freeTick = tick;
    }
    EXPECT_EQ(bursts, 1);
    EXPECT_EQ(burstTop, GetParam() % 2 ? 167 : 166);
    EXPECT_EQ(freeTick - burstTick, 14);
    EXPECT_EQ(F().SubBomb1->Top(), GetParam() % 2 ? 139 : 138);  // stays where it was freed
}

INSTANTIATE_TEST_SUITE_P(StartTops, BurstSound, testing::Values(201, 200));

TEST_F(Subs, NoMineIsLaunchedOutsideAGame) {
    S().Wait(20000);
    Json d = Dump();
    EXPECT_EQ(d["SubMineState"], Json::parse("[0,0,0]"));
    EXPECT_EQ(d["Sub2MineState"], Json::parse("[0,0,0]"));
    for (const Json& op : d["sounds"]) EXPECT_NE(op, Json::parse(R"(["Restart",0])"));
}

class RandomTurn : public QuietSubTick, public testing::WithParamInterface<bool> {};

// Eight draws on every tick, destroyed submarines or not; only a live one turns at random.
TEST_P(RandomTurn, BothTurnDrawsComeUpZero) {
    const bool alive = GetParam();
    G().SubAlive = G().Sub2Alive = alive;
    G().Random.state = StateWhere([](RandomSource& r) {
        r.Next(5), r.Next(5);
        const bool turns = r.Next(200) == 0 && r.Next(200) == 0;
        return turns && r.Next(100) != 0 && r.Next(100) != 0;
    });
    RandomSource expected = Foresee();
    for (int i = 0; i < 8; ++i) expected.Next(1);

    S().Wait(50);
    EXPECT_EQ(G().Random.state, expected.state);
    EXPECT_EQ(G().SubHeadingLeft, !alive);
    EXPECT_EQ(G().Sub2HeadingLeft, !alive);
    EXPECT_EQ(F().Sub2->GetPicture().source, alive ? "SubRight" : "SubLeft");
    EXPECT_TRUE(G().SubClimbing);  // no flip
}

INSTANTIATE_TEST_SUITE_P(Submarines, RandomTurn, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Alive" : "Destroyed";
                         });

enum class Turn { None, Right, Left };

struct ZoneCase {
    bool headingLeft;
    int dx, dy;  // of the charge's corner from the submarine's, after its step
    Turn turn;
};

class TurnZone : public QuietSubTick, public testing::WithParamInterface<ZoneCase> {};

// With Difficulty 20, a free charge near either end turns the submarine away and sets it
// diving. The submarine's step on this tick is foreseen; the tick must not turn or flip it
// at random.
TEST_P(TurnZone, ChargeNearAnEndTurnsTheSubmarineAway) {
    const ZoneCase& c = GetParam();
    F().Sub->SetLeft(500);
    F().Sub->SetTop(300);
    F().Sub2->SetLeft(700);
    F().Sub2->SetTop(440);
    G().SubHeadingLeft = c.headingLeft;
    G().SubClimbing = true;
    G().Difficulty = 20;
    RandomSource next = Foresee();
    const int top = next.Next(5) == 0 ? 298 : 300;
    next.Next(5);
    ASSERT_NE(next.Next(200), 0u) << "a random turn on this tick";
    next.Next(200);
    ASSERT_NE(next.Next(100), 0u) << "a random flip on this tick";
    const int left = c.headingLeft ? 499 : 501;
    ASSERT_EQ(G().ChargeState[0], 0);
    F().Bomb1->SetLeft(left + c.dx);
    F().Bomb1->SetTop(top + c.dy);

    S().Wait(50);
    ASSERT_TRUE(G().SubAlive);
    const char* picture = F().Sub->GetPicture().source.c_str();
    switch (c.turn) {
        case Turn::None:
            EXPECT_EQ(G().SubHeadingLeft, c.headingLeft);
            EXPECT_TRUE(G().SubClimbing);
            break;
        case Turn::Right:
            EXPECT_FALSE(G().SubHeadingLeft);
            EXPECT_FALSE(G().SubClimbing);
            EXPECT_STREQ(picture, "SubRight");
            break;
        case Turn::Left:
            EXPECT_TRUE(G().SubHeadingLeft);
            EXPECT_FALSE(G().SubClimbing);
            EXPECT_STREQ(picture, "SubLeft");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Zones, TurnZone,
    testing::Values(
        // The left zone: 20 px beyond the left end to Left + 20, 20 px above to the bottom.
        ZoneCase{true, 19, 0, Turn::Right}, ZoneCase{true, 20, 0, Turn::None},
        ZoneCase{true, -19, 5, Turn::Right}, ZoneCase{true, -20, 5, Turn::None},
        ZoneCase{true, 5, -19, Turn::Right}, ZoneCase{true, 5, -20, Turn::None},
        ZoneCase{true, -5, 25, Turn::Right}, ZoneCase{true, -5, 26, Turn::None},
        // The right zone: from Left + 40 to 20 px beyond the right end.
        ZoneCase{false, 41, 0, Turn::Left}, ZoneCase{false, 40, 0, Turn::None},
        ZoneCase{false, 85, 5, Turn::Left}, ZoneCase{false, 86, 5, Turn::None},
        // Between the zones nothing turns.
        ZoneCase{true, 30, -10, Turn::None}, ZoneCase{false, 30, 0, Turn::None}));

TEST_F(QuietSubTick, ChargesAtBothEndsLeaveTheSubmarineHeadingLeftAndDiving) {
    F().Sub->SetLeft(500);
    F().Sub->SetTop(300);
    F().Sub2->SetLeft(700);
    F().Sub2->SetTop(440);
    G().SubHeadingLeft = true;
    G().Difficulty = 20;
    F().Bomb1->SetLeft(505);
    F().Bomb1->SetTop(290);
    F().Bomb2->SetLeft(560);
    F().Bomb2->SetTop(290);
    S().Wait(50);
    EXPECT_TRUE(G().SubHeadingLeft);
    EXPECT_FALSE(G().SubClimbing);
    EXPECT_EQ(F().Sub->GetPicture().source, "SubLeft");
}

}  // namespace
}  // namespace scenario
