// Game flow: start-up, the attract mode, new game, lives and game over, the menus' and
// panels' effects on play.
#include <fstream>

#include "platform/ui/message_boxes.h"
#include "tests/game/scenario.h"

namespace scenario {
namespace {

using Flow = Scenario;

// Builds the six-element array that a sprite has in the dump, so that one comparison covers them
// all. Tests that check a single value index the same order: 0 is the left edge, 1 the top, 4 the
// visibility and 5 the picture.
Json Sprite(int left, int top, int width, int height, bool visible, const char* picture) {
    return Json::array({left, top, width, height, visible, picture});
}

TEST_F(Flow, StartUpStateBeforeTheFirstTick) {
    Json d = Dump();
    EXPECT_EQ(d["t"], 0);
    EXPECT_EQ(d["Lives"], 0);
    EXPECT_EQ(d["Difficulty"], 0);
    EXPECT_EQ(d["WindowMaximized"], 1);
    // The name is streamed into the failure message, since the loop shares one line among nine
    // flags.
    for (const char* on :
         {"BoatAlive", "SubAlive", "Sub2Alive", "SubHeadingLeft", "Sub2HeadingLeft", "SubClimbing",
          "Sub2Climbing", "ManWalkingLeft", "PlaneFlying"}) {
        EXPECT_EQ(d[on], true) << on;
    }
    EXPECT_EQ(d["BoatHeadingLeft"], false);
    EXPECT_EQ(d["PlaneHeadingLeft"], false);
    EXPECT_EQ(d["RandomState"], 0);
    EXPECT_EQ(d["Score"], "0");
    EXPECT_EQ(d["WaterCaption"], "Vostrel II");

    const Json& s = d["sprites"];
    EXPECT_EQ(s["Boat"], Sprite(18, -40, 62, 23, true, "BoatRight"));
    EXPECT_EQ(s["Sub"], Sprite(437, 400, 66, 26, true, "SubLeft"));
    EXPECT_EQ(s["Sub2"], Sprite(437, 400, 66, 26, true, "SubLeft"));
    EXPECT_EQ(s["Bomb1"], Sprite(48, 216, 6, 6, false, "Bomb"));
    EXPECT_EQ(s["Bomb4"], Sprite(72, 240, 6, 6, false, "Bomb"));  // 9 x 9 as designed
    EXPECT_EQ(s["SubBomb3"], Sprite(112, 264, 6, 6, false, "SubBomb"));
    EXPECT_EQ(s["Sub2Bomb3"], Sprite(120, 272, 6, 6, false, "SubBomb"));
    EXPECT_EQ(s["Liv1"], Sprite(9, 3, 62, 23, false, "BoatRight"));
    EXPECT_EQ(s["Liv3"], Sprite(167, 3, 62, 23, false, "BoatRight"));
    EXPECT_EQ(s["Plane"][4], false);
    EXPECT_EQ(s["Man"][4], false);

    // The parsed object is compared as a whole, so a timer that is added to or dropped from the
    // dump fails here as well as one in the wrong state.
    EXPECT_EQ(d["timers"], Json::parse(R"({"TimerBoat":false,"TimerSub":true,"TimerDod":true,
                                          "TimerWave":true,"TimerPlane":false})"));
    EXPECT_EQ(d["shown"], Json::parse(R"({"PanelHigh":false,"PanelHelp":false,
                                         "Panelknappar":true,"Save":false})"));
    EXPECT_EQ(d["HighScores"], Json::parse("[3000,2500,2100,1600,1200,550,500,200,50,10]"));
    EXPECT_EQ(d["KeyPreview"], true);
    EXPECT_EQ(d["Continue1"], false);
    EXPECT_EQ(d["SkyCursor"], "crosshair");
    EXPECT_EQ(d["sounds"], Json::array());
    EXPECT_EQ(d["boxes"], Json::array());
}

TEST_F(Flow, FirstDeathTimerTickOnlySwitchesItselfOff) {
    // The two waits sit on either side of the 3000 ms tick: at 2999 the timer must still be on,
    // and one millisecond later its handler has switched it off.
    S().Wait(2999);
    EXPECT_TRUE(F().TimerDod->Enabled());
    S().Wait(1);
    EXPECT_FALSE(F().TimerDod->Enabled());
    // Lives staying at 0 and the boat staying at -40 show that this tick neither took a life nor
    // brought a new ship in.
    EXPECT_TRUE(G().BoatAlive && G().SubAlive && G().Sub2Alive);
    EXPECT_EQ(G().Lives, 0);
    EXPECT_EQ(F().Boat->Top(), -40);
}

// A screen size, then the position expected for Panelspel on it.
struct ScreenCase {
    int width, height;
    int left, top;
};

class Centring : public Flow, public testing::WithParamInterface<ScreenCase> {};

// Centred on the outer size, menu bar included; a narrow window cuts both sides equally.
TEST_P(Centring, GameScreenIsCentredOnTheMaximizedWindow) {
    const ScreenCase& c = GetParam();
    sim::Options options;
    options.screen = {c.width, c.height};
    // The screen size has to be known when the program starts, so this test starts it with its own
    // options; tests that accept the default go straight to Dump.
    Start(options);
    EXPECT_EQ(Dump()["Panelspel"], Json::array({c.left, c.top}));
}

// The expected values follow from half of what is left beside 800 x 558: 1024 gives 224 / 2 = 112
// and 768 gives 210 / 2 = 105. Odd remainders drop the half, so 801 gives 0 and 1023 gives 111. A
// window that is too small gives negative positions: (700 - 800) / 2 = -50 and (500 - 558) / 2 =
// -29.
INSTANTIATE_TEST_SUITE_P(Screens, Centring,
                         testing::Values(ScreenCase{1024, 768, 112, 105},
                                         ScreenCase{800, 600, 0, 21}, ScreenCase{801, 559, 0, 0},
                                         ScreenCase{1023, 767, 111, 104},
                                         ScreenCase{700, 500, -50, -29}));

class AttractInput : public Flow, public testing::WithParamInterface<const char*> {};

// Takes a dump on each side of one input and compares everything in them except the caption and
// the sounds. The time is compared too, so the input itself must not advance the clock.
TEST_P(AttractInput, OnlyClearsTheWaterCaption) {
    Json before = Dump();
    S().Execute(GetParam());
    Json after = Dump();
    EXPECT_EQ(before["WaterCaption"], "Vostrel II");
    EXPECT_EQ(after["WaterCaption"], "");
    // The caption is expected to differ and the sounds are left out of the comparison, so both
    // keys go from both dumps, after the caption has been checked.
    for (Json* d : {&before, &after}) {
        d->erase("WaterCaption");
        d->erase("sounds");
    }
    EXPECT_EQ(before, after);
}

INSTANTIATE_TEST_SUITE_P(Inputs, AttractInput,
                         testing::Values("keyup 37", "keyup 39", "keyup 32", "keyup 40",
                                         "menu Game1"));

TEST_F(Flow, NewGameSetsUpTheBoard) {
    S().Wait(1000);
    // Difficulty and score get values that a new game must reset; left at their starting 0, the
    // checks below would pass without any reset.
    G().Difficulty = 40;
    F().Score->SetCaption("1234");
    // The expected positions are drawn before the new game makes its own draws, and in the same
    // order: Sub first, then Sub2. Comparing the generator's state further down also catches an
    // extra or a missing draw, which would shift every later random event.
    RandomSource next = Foresee();
    const int subLeft = static_cast<int>(next.Next(530));
    const int sub2Left = static_cast<int>(next.Next(530));

    NewGame();

    Json d = Dump();
    EXPECT_EQ(d["Lives"], 3);
    EXPECT_EQ(d["Difficulty"], 0);
    EXPECT_EQ(d["Score"], "0");
    EXPECT_EQ(d["WaterCaption"], "");
    EXPECT_EQ(d["PlaneFlying"], false);
    EXPECT_EQ(d["RandomState"], next.state);
    const Json& s = d["sprites"];
    // At -70 with a width of 62 the boat's right edge is at -8, so it starts wholly outside the
    // left edge.
    EXPECT_EQ(s["Boat"], Sprite(-70, 144, 62, 23, true, "BoatRight"));
    EXPECT_EQ(s["Sub"][0], subLeft);
    EXPECT_EQ(s["Sub2"][0], sub2Left);
    EXPECT_EQ(s["Sub"][1], 420);
    EXPECT_EQ(s["Sub2"][1], 420);
    // Only the top and the visibility are checked for charges and mines.
    for (const char* charge : {"Bomb1", "Bomb2", "Bomb3", "Bomb4", "Bomb5"}) {
        EXPECT_EQ(s[charge][1], 1) << charge;
        EXPECT_EQ(s[charge][4], false) << charge;
    }
    for (const char* mine :
         {"SubBomb1", "SubBomb2", "SubBomb3", "Sub2Bomb1", "Sub2Bomb2", "Sub2Bomb3"}) {
        EXPECT_EQ(s[mine][1], 400) << mine;
        EXPECT_EQ(s[mine][4], false) << mine;
    }
    for (const char* shown : {"Liv1", "Liv2", "Liv3", "Man"}) EXPECT_EQ(s[shown][4], true);
    EXPECT_EQ(d["timers"], Json::parse(R"({"TimerBoat":true,"TimerSub":true,"TimerDod":true,
                                          "TimerWave":true,"TimerPlane":true})"));
    EXPECT_EQ(d["shown"]["Panelknappar"], false);
    EXPECT_EQ(d["Continue1"], false);
    EXPECT_EQ(d["SkyCursor"], "crosshair");
    EXPECT_EQ(d["sounds"], Json::parse(R"([["Restart",7]])"));
}

TEST_F(Flow, ThreeLostShipsEndTheGameLifeIconsGoingFromTheRight) {
    NewGame();

    // What must remain after each of the first two losses; the third ends the game and is checked
    // on its own below.
    struct Expect {
        int lives;
        bool liv1, liv2, liv3;
    };
    for (const Expect& e : {Expect{2, true, true, false}, Expect{1, true, false, false}}) {
        SinkShipWithMine();
        // An assertion rather than an expectation, because the position and life checks that
        // follow mean nothing until the next ship is there.
        ASSERT_TRUE(WaitUntil([&] { return G().BoatAlive; }, 3000));
        EXPECT_EQ(G().Lives, e.lives);
        EXPECT_EQ(F().Liv1->Visible(), e.liv1);
        EXPECT_EQ(F().Liv2->Visible(), e.liv2);
        EXPECT_EQ(F().Liv3->Visible(), e.liv3);
        EXPECT_EQ(F().Boat->Left(), -70);
        EXPECT_EQ(F().Boat->Top(), 144);
        EXPECT_EQ(Dump()["sprites"]["Boat"][5], "BoatRight");
        EXPECT_FALSE(G().BoatHeadingLeft);
    }

    S().KeyUp(32);  // a charge in the water when the game ends
    ASSERT_EQ(G().ChargeState[0], 1);
    SinkShipWithMine();
    // Waits on the life count, unlike the loop above, which waits for a new ship.
    ASSERT_TRUE(WaitUntil([&] { return G().Lives == 0; }, 3000));

    Json d = Dump();
    EXPECT_EQ(d["sprites"]["Liv1"][4], false);
    // The charge dropped just before had state 1, so the zeros show that the game over clears it
    // in mid-flight; its sprite is hidden and back at top 1, as after a new game.
    EXPECT_EQ(d["ChargeState"], Json::parse("[0,0,0,0,0]"));
    EXPECT_EQ(d["sprites"]["Bomb1"][1], 1);
    EXPECT_EQ(d["sprites"]["Bomb1"][4], false);
    EXPECT_EQ(d["sprites"]["Boat"][1], -40);
    EXPECT_EQ(d["sprites"]["Plane"][0], -50);
    EXPECT_EQ(d["sprites"]["Man"][4], false);
    EXPECT_EQ(d["timers"]["TimerBoat"], false);
    EXPECT_EQ(d["timers"]["TimerPlane"], false);
    // TimerBoat and TimerPlane are off as at start-up, but TimerDod differs: it is on at start-up
    // and off here.
    EXPECT_EQ(d["timers"]["TimerDod"], false);
    EXPECT_EQ(d["timers"]["TimerSub"], true);
    EXPECT_EQ(d["timers"]["TimerWave"], true);
    EXPECT_EQ(d["SkyCursor"], "arrow");
    EXPECT_EQ(d["shown"]["Panelknappar"], true);
    EXPECT_EQ(d["WaterCaption"], "Game Over");
    EXPECT_EQ(d["Continue1"], false);
    EXPECT_EQ(d["KeyPreview"], false);
}

// A score caption, and whether a game that ends with it opens the name entry.
struct EntryCase {
    const char* score;
    bool opens;
};

class GameOverScore : public Flow, public testing::WithParamInterface<EntryCase> {};

// The table's lowest entry is 10 without a file.
TEST_P(GameOverScore, OpensTheNameEntryOnlyAboveTheLowestEntry) {
    NewGame();
    // With one life left, the next sinking ends the game without playing through the first two.
    G().Lives = 1;
    SinkShipWithMine();
    // The caption has to be set before the wait, during which the game over compares it with the
    // table. The assertion after the wait confirms that nothing changed the score meanwhile.
    F().Score->SetCaption(GetParam().score);
    ASSERT_TRUE(WaitUntil([&] { return G().Lives == 0; }, 3000));
    ASSERT_EQ(Dump()["Score"], GetParam().score);

    Json d = Dump();
    const bool opens = GetParam().opens;
    EXPECT_EQ(d["shown"]["PanelHigh"], opens);
    EXPECT_EQ(d["shown"]["Save"], opens);
    EXPECT_EQ(d["HighText"], opens ? "Name?" : "");
    EXPECT_EQ(d["Focus"], opens ? Json("HighText") : Json(nullptr));
    // "Name?" has five characters, so a length of 5 means that the whole prompt is selected and
    // typing replaces it.
    EXPECT_EQ(F().HighText->SelLength(), opens ? 5 : 0);
}

// 10 equals the lowest entry and does not open the panel, while 11 does, so the comparison is
// strict. 500 is already in the table, which shows that a tie with a higher entry still qualifies.
INSTANTIATE_TEST_SUITE_P(Scores, GameOverScore,
                         testing::Values(EntryCase{"10", false}, EntryCase{"11", true},
                                         EntryCase{"-5", false}, EntryCase{"500", true}));

TEST_F(Flow, HelpPanelBlocksSteeringAndKeyDropsButNotWaterClicks) {
    NewGame();
    S().Menu("Help1");
    ASSERT_EQ(Dump()["Focus"], "OK");

    S().KeyUp(37);
    S().KeyUp(32);
    EXPECT_FALSE(G().BoatHeadingLeft);
    EXPECT_EQ(G().ChargeState[0], 0);
    EXPECT_EQ(Count(Sounds(), {"Restart", 3}), 0);
    EXPECT_TRUE(F().Continue1->Enabled());  // the resume steps still ran
    EXPECT_TRUE(F().Plane->Visible());

    S().Click(700, 250);
    EXPECT_EQ(G().ChargeState[0], 1);
    EXPECT_EQ(F().Bomb1->Top(), 77);

    // The sums come to 361 and 341, the same point that the determinism script clicks for this
    // button.
    S().Click(256 + 7 + 88 + 10, 120 + 205 + 6 + 10);  // OK on the help panel
    EXPECT_FALSE(F().PanelHelp->Visible());
    // The same key that was ignored while the panel was open now turns the boat, so it was the
    // panel that blocked it.
    S().KeyUp(37);
    EXPECT_TRUE(G().BoatHeadingLeft);
}

// Follows the menu item through a whole game. Choosing Game1 before any game leaves it disabled,
// and so does the new game itself; only Game1 during play enables it.
TEST_F(Flow, ContinueIsEnabledByTheFirstResumeOfAGameAndDisabledAtGameOver) {
    S().Menu("Game1");
    EXPECT_FALSE(F().Continue1->Enabled());
    NewGame();
    EXPECT_FALSE(F().Continue1->Enabled());
    S().Menu("Game1");
    EXPECT_TRUE(F().Continue1->Enabled());

    S().Menu("Continue1");
    EXPECT_TRUE(F().TimerBoat->Enabled());

    G().Lives = 1;
    SinkShipWithMine();
    ASSERT_TRUE(WaitUntil([&] { return G().Lives == 0; }, 3000));
    EXPECT_FALSE(F().Continue1->Enabled());
    S().Menu("Continue1");  // greyed: not chosen
    // Both timers staying off shows that the disabled item did not restart play after the game
    // over.
    EXPECT_FALSE(F().TimerBoat->Enabled());
    EXPECT_FALSE(F().TimerPlane->Enabled());
}

class Preview : public Flow, public testing::WithParamInterface<bool> {};

// With the focus on a button, a key release reaches the form only under key preview, which
// a game over without a name entry leaves off for the next game.
TEST_P(Preview, KeyReleaseWithAFocusedButtonReachesTheFormOnlyUnderKeyPreview) {
    const bool afterGameOver = GetParam();
    if (afterGameOver) {
        NewGame();
        G().Lives = 1;
        SinkShipWithMine();
        // A score of 0 is below the lowest entry of 10, so the name entry stays closed, which is
        // the case that leaves key preview off.
        F().Score->SetCaption("0");
        ASSERT_TRUE(WaitUntil([&] { return G().Lives == 0; }, 3000));
        ASSERT_FALSE(F().PanelHigh->Visible());
    }
    NewGame();
    EXPECT_EQ(F().KeyPreview(), !afterGameOver);

    S().KeyUp(37);  // nothing is focused: the form sees it either way
    ASSERT_TRUE(G().BoatHeadingLeft);

    S().Menu("HighScore1");
    ASSERT_EQ(Dump()["Focus"], "OK2");
    S().KeyUp(39);
    // The boat heads left at this point. Under key preview the right key gets past the focused
    // button and turns it, giving false; without preview the button keeps the key and the heading
    // stays true. The expected value therefore equals the parameter.
    EXPECT_EQ(G().BoatHeadingLeft, afterGameOver);
}

INSTANTIATE_TEST_SUITE_P(KeyPreview, Preview, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "AfterGameOver" : "FirstGame";
                         });

// The start-up steps after the table's load still run, so the game plays; the failure is
// shown once they are done.
TEST_F(Flow, BadHighScoreFileIsReportedAndTheGameStillStarts) {
    // The table is loaded during start-up, so the file must exist before Start. Its first line is
    // valid and its second is not, which makes the load fail partway.
    std::ofstream("Vostrel.qwe", std::ios::binary) << "3000\r\nabc\r\n";
    Start();

    Json d = Dump();
    EXPECT_EQ(d["boxes"], Json::array({"'abc' is not a valid integer value."}));
    // The entry read before the bad line is kept and the rest are 0; the built-in table does not
    // fill in.
    EXPECT_EQ(d["HighScores"], Json::parse("[3000,0,0,0,0,0,0,0,0,0]"));
    EXPECT_EQ(d["BoatAlive"], true);
    EXPECT_EQ(d["SubClimbing"], true);
    EXPECT_EQ(d["sprites"]["Boat"], Sprite(18, -40, 62, 23, true, "BoatRight"));
    EXPECT_EQ(d["sprites"]["Sub"], Sprite(437, 400, 66, 26, true, "SubLeft"));
    EXPECT_EQ(d["sprites"]["Bomb1"][5], "Bomb");
    EXPECT_EQ(d["sprites"]["Sub2Bomb3"][5], "SubBomb");
    EXPECT_EQ(d["sprites"]["Liv2"][5], "BoatRight");

    // The message is dismissed first; the new game and the dropped charge then show that play
    // works after the failed load.
    S().Ok();
    NewGame();
    S().KeyUp(32);
    EXPECT_EQ(G().Lives, 3);
    EXPECT_EQ(G().ChargeState[0], 1);
}

TEST_F(Flow, AboutShowsTheVersionTitledWithTheApplication) {
    S().Menu("About1");
    EXPECT_EQ(Dump()["boxes"], Json::array({"Vostrel V2.0"}));
    ASSERT_EQ(S().App().Boxes().size(), 1u);
    EXPECT_EQ(S().App().Boxes()[0].caption, "Vostrel");
    S().Ok();
    EXPECT_EQ(Dump()["boxes"], Json::array());
}

TEST_F(Flow, QuitEndsTheProgram) {
    // The status that Execute returns is the evidence here, so no dump is taken after the command.
    EXPECT_EQ(S().Execute("menu Quit1"), sim::SimSession::Status::Quit);
}

}  // namespace
}  // namespace scenario
