// The headless game through SimSession, in process: start-up, the dump, virtual time and the
// timers' order, the modal rule, input and menus, sounds, screenshots.
#include "app/sim/session.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/sim/bmp.h"
#include "platform/rtl/exception.h"
#include "tests/app/sim/sim_test_support.h"

namespace {

using nlohmann::json;

class SessionTest : public ::testing::Test {
  protected:
    void Start(sim::Options options = {}) {
        session = std::make_unique<sim::SimSession>(options, out);
    }
    void Run(std::initializer_list<const char*> lines) {
        for (const char* line : lines) session->Execute(line);
    }
    json Dump() { return json::parse(session->Dump()); }
    TForm1& Form() { return session->Form(); }

    // Game-screen points of a few controls (their parent offsets added up).
    static constexpr std::pair<int, int> kNewGameButton{234 + 8 + 5, 514 + 8 + 5};
    static constexpr std::pair<int, int> kQuitButton{234 + 246 + 5, 514 + 8 + 5};
    static constexpr std::pair<int, int> kOpenWater{400, 300};
    static constexpr std::pair<int, int> kCloud{48 + 10, 40 + 25 + 5};

    simtest::ScratchDir dir;
    std::ostringstream out;
    std::unique_ptr<sim::SimSession> session;
};

TEST_F(SessionTest, WindowIsMaximizedToTheScreenAndCentresTheGame) {
    struct Case {
        int w, h, left, top;
    };
    // Left = width div 2 - 400, Top = height div 2 - 279: the outer size, menu bar included.
    for (Case c : {Case{1024, 768, 112, 105}, Case{800, 600, 0, 21}, Case{640, 480, -80, -39},
                   Case{1281, 1025, 240, 233}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        session.reset();
        sim::Options options;
        options.screen = {c.w, c.h};
        Start(options);
        json d = Dump();
        EXPECT_EQ(d["t"], 0);
        EXPECT_EQ(d["WindowMaximized"], 1);
        EXPECT_EQ(Form().Width(), c.w);
        EXPECT_EQ(Form().Height(), c.h);
        EXPECT_EQ(d["Panelspel"], json::array({c.left, c.top}));
        EXPECT_TRUE(d["Focus"].is_null());
    }
}

TEST_F(SessionTest, FailureInFormCreateIsShownAndTheWindowStillOpens) {
    simtest::WriteFile(dir.Path() / "Vostrel.qwe", "3000\r\nabc\r\n");
    Start();
    json d = Dump();
    EXPECT_EQ(d["boxes"], json::array({"'abc' is not a valid integer value."}));
    EXPECT_EQ(d["WindowMaximized"], 1);
    EXPECT_EQ(d["Panelspel"], json::array({112, 105}));
    // The box holds input back; the timers run from t = 0 all the same.
    Run({"keyup 32", "wait 3000"});
    d = Dump();
    EXPECT_EQ(d["WaterCaption"], "Vostrel II");
    EXPECT_EQ(d["timers"]["TimerDod"], false);  // its first tick switched it off
}

TEST_F(SessionTest, DumpHasExactlyTheProtocolMembers) {
    Start();
    json d = Dump();
    const std::set<std::string> expected = {"t",
                                            "Lives",
                                            "Difficulty",
                                            "WindowMaximized",
                                            "BoatAlive",
                                            "BoatHeadingLeft",
                                            "SubAlive",
                                            "Sub2Alive",
                                            "SubHeadingLeft",
                                            "Sub2HeadingLeft",
                                            "SubClimbing",
                                            "Sub2Climbing",
                                            "ManWalkingLeft",
                                            "PlaneFlying",
                                            "PlaneHeadingLeft",
                                            "ChargeState",
                                            "SubMineState",
                                            "Sub2MineState",
                                            "HighScores",
                                            "RandomState",
                                            "Score",
                                            "WaterCaption",
                                            "sprites",
                                            "timers",
                                            "shown",
                                            "HighList",
                                            "HighText",
                                            "HighTextEnabled",
                                            "Focus",
                                            "KeyPreview",
                                            "Continue1",
                                            "SkyCursor",
                                            "Panelspel",
                                            "sounds",
                                            "boxes"};
    std::set<std::string> members;
    for (auto& [key, value] : d.items()) members.insert(key);
    EXPECT_EQ(members, expected);

    for (const char* k : {"t", "Lives", "Difficulty", "WindowMaximized", "RandomState"})
        EXPECT_TRUE(d[k].is_number_integer()) << k;
    EXPECT_TRUE(d["RandomState"].is_number_unsigned());
    for (const char* k :
         {"BoatAlive", "BoatHeadingLeft", "SubAlive", "Sub2Alive", "SubHeadingLeft",
          "Sub2HeadingLeft", "SubClimbing", "Sub2Climbing", "ManWalkingLeft", "PlaneFlying",
          "PlaneHeadingLeft", "HighTextEnabled", "KeyPreview", "Continue1"})
        EXPECT_TRUE(d[k].is_boolean()) << k;
    for (const char* k : {"Score", "WaterCaption", "HighText", "SkyCursor"})
        EXPECT_TRUE(d[k].is_string()) << k;
    EXPECT_TRUE(d["Focus"].is_null() || d["Focus"].is_string());

    auto expectInts = [&](const char* k, std::size_t n) {
        ASSERT_TRUE(d[k].is_array()) << k;
        EXPECT_EQ(d[k].size(), n) << k;
        for (const json& v : d[k]) EXPECT_TRUE(v.is_number_integer()) << k;
    };
    expectInts("ChargeState", 5);
    expectInts("SubMineState", 3);
    expectInts("Sub2MineState", 3);
    expectInts("HighScores", 10);
    expectInts("Panelspel", 2);
    ASSERT_EQ(d["HighList"].size(), 10u);
    for (const json& line : d["HighList"]) EXPECT_TRUE(line.is_string());

    const std::set<std::string> sprites = {
        "Boat",  "Sub",      "Sub2",     "Bomb1",    "Bomb2",     "Bomb3",     "Bomb4",
        "Bomb5", "SubBomb1", "SubBomb2", "SubBomb3", "Sub2Bomb1", "Sub2Bomb2", "Sub2Bomb3",
        "Plane", "Man",      "Cloud",    "Wave",     "Liv1",      "Liv2",      "Liv3"};
    std::set<std::string> seen;
    for (auto& [name, s] : d["sprites"].items()) {
        seen.insert(name);
        ASSERT_TRUE(s.is_array() && s.size() == 6) << name;
        for (int i = 0; i < 4; ++i) EXPECT_TRUE(s[i].is_number_integer()) << name;
        EXPECT_TRUE(s[4].is_boolean()) << name;
        EXPECT_TRUE(s[5].is_string()) << name;
    }
    EXPECT_EQ(seen, sprites);

    EXPECT_EQ(d["timers"], json({{"TimerBoat", false},
                                 {"TimerSub", true},
                                 {"TimerDod", true},
                                 {"TimerWave", true},
                                 {"TimerPlane", false}}));
    EXPECT_EQ(
        d["shown"],
        json(
            {{"PanelHigh", false}, {"PanelHelp", false}, {"Panelknappar", true}, {"Save", false}}));
    EXPECT_EQ(d["sounds"], json::array());
    EXPECT_EQ(d["boxes"], json::array());
    EXPECT_EQ(d["SkyCursor"], "crosshair");
    EXPECT_EQ(d["WaterCaption"], "Vostrel II");
}

TEST_F(SessionTest, SpritesNameThePictureTheyLastReceived) {
    Start();
    json s = Dump()["sprites"];
    EXPECT_EQ(s["Boat"][5], "BoatRight");  // given at start-up
    EXPECT_EQ(s["Sub"][5], "SubLeft");
    EXPECT_EQ(s["Bomb1"][5], "Bomb");
    EXPECT_EQ(s["Sub2Bomb3"][5], "SubBomb");
    EXPECT_EQ(s["Man"][5], "form");  // still its own picture from the description
    EXPECT_EQ(s["Cloud"][5], "form");
    EXPECT_EQ(s["Plane"][5], "");  // none yet
    EXPECT_EQ(s["Boat"][1], -40);
    EXPECT_EQ(s["Sub"][2], 66);  // AutoSize took the picture's size
}

// Records every tick as (time, timer) by wrapping the handlers the description bound.
class TickLog {
  public:
    explicit TickLog(sim::SimSession& s) {
        TForm1& f = s.Form();
        for (ui::Timer* t : {f.TimerBoat, f.TimerSub, f.TimerDod, f.TimerWave, f.TimerPlane}) {
            ui::NotifyEvent handler = t->OnTimer;
            t->OnTimer = [this, &s, t, handler](ui::Component* sender) {
                ticks.emplace_back(s.App().Now(), t->Name());
                handler(sender);
            };
        }
    }
    std::vector<std::string> At(std::uint64_t time) const {
        std::vector<std::string> names;
        for (const auto& [t, name] : ticks)
            if (t == time) names.push_back(name);
        return names;
    }
    std::vector<std::pair<std::uint64_t, std::string>> ticks;
};

TEST_F(SessionTest, TimersDueTogetherFireInTheirFixedOrder) {
    Start();
    TickLog log(*session);
    Run({"menu New1", "wait 3000"});
    EXPECT_EQ(log.At(3000), (std::vector<std::string>{"TimerBoat", "TimerSub", "TimerDod",
                                                      "TimerWave", "TimerPlane"}));
    // Timers on at start-up count from 0 and those switched on at 0 too: the first ticks.
    EXPECT_EQ(log.ticks.at(0), (std::pair<std::uint64_t, std::string>{40, "TimerBoat"}));
    EXPECT_EQ(log.At(50), (std::vector<std::string>{"TimerSub", "TimerPlane"}));
    EXPECT_EQ(log.At(100), (std::vector<std::string>{"TimerSub", "TimerWave", "TimerPlane"}));
    EXPECT_EQ(Dump()["t"], 3000);
}

TEST_F(SessionTest, TimerSwitchedOnMidWayStartsAFullPeriodFromThatMoment) {
    Start();
    TickLog log(*session);
    Run({"wait 1234", "menu New1", "wait 100"});
    std::vector<std::uint64_t> boat;
    for (const auto& [t, name] : log.ticks)
        if (name == "TimerBoat") boat.push_back(t);
    EXPECT_EQ(boat, (std::vector<std::uint64_t>{1274, 1314}));
}

TEST_F(SessionTest, ManySmallWaitsPlayTheSameGameAsOneLongWait) {
    Start();
    Run({"menu New1", "keyup 32", "wait 6000"});
    json once = Dump();

    session.reset();
    Start();
    Run({"menu New1", "keyup 32"});
    for (int elapsed = 0; elapsed < 6000; elapsed += 7) session->Wait(std::min(7, 6000 - elapsed));
    json steps = Dump();
    EXPECT_EQ(steps, once);
    EXPECT_EQ(steps["t"], 6000);
}

TEST_F(SessionTest, OpenMessageBoxHoldsInputWhileTimersRun) {
    Start();
    TickLog log(*session);
    Run({"menu About1"});
    EXPECT_EQ(Dump()["boxes"], json::array({"Vostrel V2.0"}));

    // 247 527 is the New Game button; a press on it would also give it the focus.
    Run({"keyup 32", "key 13", "key 32", "menu New1", "type abc", "click 247 527", "rclick 247 527",
         "dblclick 247 527"});
    session->Execute("wait 500");
    json held = Dump();
    EXPECT_EQ(held["boxes"], json::array({"Vostrel V2.0"}));
    EXPECT_EQ(held["Lives"], 0);
    EXPECT_EQ(held["WaterCaption"], "Vostrel II");  // no key release reached the form
    EXPECT_TRUE(held["Focus"].is_null());
    EXPECT_EQ(log.At(500), (std::vector<std::string>{"TimerSub", "TimerWave"}));

    Run({"ok"});
    EXPECT_EQ(Dump()["boxes"], json::array());
    Run({"menu New1"});
    EXPECT_EQ(Dump()["Lives"], 3);
}

TEST_F(SessionTest, ErrorsShowAsTheErrorBoxShowsThem) {
    Start();
    Form().TimerWave->OnTimer = [](ui::Component*) { throw rtl::Exception("Play Failed"); };
    Run({"wait 250"});
    // Two ticks, two boxes, each with the full stop the error box adds.
    EXPECT_EQ(Dump()["boxes"], json::array({"Play Failed.", "Play Failed."}));
    Run({"ok"});
    EXPECT_EQ(Dump()["boxes"], json::array({"Play Failed."}));
}

TEST_F(SessionTest, MenuCommandsOpenTheirMenuFirst) {
    Start();
    // Continue is disabled in attract mode: the Game menu opens (its handler clears the
    // water caption), the item is not chosen (it would start the ship's timer), the menu closes.
    Run({"menu Continue1"});
    json d = Dump();
    EXPECT_EQ(d["WaterCaption"], "");
    EXPECT_EQ(d["timers"]["TimerBoat"], false);
    EXPECT_EQ(session->App().OpenMenuItem(), nullptr);

    Run({"menu New1", "menu Game1"});
    EXPECT_EQ(Dump()["Continue1"], true);  // the opening handler ran
    EXPECT_EQ(session->App().OpenMenuItem(), nullptr);
    Run({"menu N3"});
    EXPECT_EQ(session->App().OpenMenuItem(), nullptr);
    Run({"menu Help1"});
    EXPECT_EQ(Dump()["shown"]["PanelHelp"], true);
    EXPECT_EQ(Dump()["Focus"], "OK");
}

TEST_F(SessionTest, MouseCommandsUseGameScreenCoordinatesInsideTheClientAreaOnly) {
    struct Case {
        ui::Size screen;
        std::pair<int, int> point;
        bool starts;  // the press reaches New Game
    };
    // At 640x480 the game screen sits at client (-80, -39): the button bar lies below the
    // window, and game point (100, 30) lies on the menu bar, over the Game menu.
    const Case cases[] = {
        {{1024, 768}, kNewGameButton, true},
        {{640, 480}, kNewGameButton, false},
        {{640, 480}, {100, 30}, false},
        {{640, 480}, {2147483647, 2147483647}, false},
        {{640, 480}, {-2147483647 - 1, 100}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.screen.w) + " " + std::to_string(c.point.first) + "," +
                     std::to_string(c.point.second));
        session.reset();
        sim::Options options;
        options.screen = c.screen;
        Start(options);
        session->Click(c.point.first, c.point.second);
        session->DoubleClick(c.point.first, c.point.second);
        json d = Dump();
        EXPECT_EQ(d["Lives"], c.starts ? 3 : 0);
        EXPECT_EQ(session->App().OpenMenuItem(), nullptr);
        if (!c.starts) {
            EXPECT_TRUE(d["Focus"].is_null());
        }
    }
}

TEST_F(SessionTest, PressesAndClicksOfEachMouseCommand) {
    Start();
    Run({"menu New1"});
    Dump();  // the new game's tune

    // The cloud answers every press of any button; it has no click.
    auto [cx, cy] = kCloud;
    session->RightClick(cx, cy);
    EXPECT_EQ(Dump()["sounds"], json::array({json::array({"Restart", 9})}));
    session->DoubleClick(cx, cy);
    EXPECT_EQ(Dump()["sounds"],
              json::array({json::array({"Restart", 9}), json::array({"Restart", 9})}));

    // The water answers clicks only: a double click is one click, a right click none.
    auto [wx, wy] = kOpenWater;
    auto charges = [&] {
        json d = Dump();
        int n = 0;
        for (const json& s : d["ChargeState"]) n += s == 1;
        return n;
    };
    session->RightClick(wx, wy);
    EXPECT_EQ(charges(), 0);
    session->DoubleClick(wx, wy);
    EXPECT_EQ(charges(), 1);
    session->Click(wx, wy);
    EXPECT_EQ(charges(), 2);
}

TEST_F(SessionTest, TypeGoesToTheFocusedEditBox) {
    Start();
    Run({"type ignored"});  // nothing has the focus
    EXPECT_EQ(Dump()["HighText"], "");

    // The name entry as game over opens it.
    TForm1& f = Form();
    f.HighText->SetEnabled(true);
    f.PanelHigh->SetVisible(true);
    f.Save->SetVisible(true);
    f.HighText->SetText("Name?");
    f.SetFocusedControl(f.HighText);
    Run({"type Åsa Öberg"});
    json d = Dump();
    EXPECT_EQ(d["Focus"], "HighText");
    EXPECT_EQ(d["HighText"], "Åsa Öberg");
    EXPECT_EQ(f.HighText->Text(),
              "\xC5sa \xD6"
              "berg");  // held in code page 1252
}

TEST_F(SessionTest, KeyIsHandledAsAKeyboardWould) {
    Start();
    // Tab moves the focus into the button bar; the arrows walk the bar; Space presses the
    // focused button.
    Run({"key 9"});
    EXPECT_EQ(Dump()["Focus"], "Button1");
    Run({"key 39", "key 39", "key 37"});
    EXPECT_EQ(Dump()["Focus"], "Button2");
    Run({"key 37", "key 32"});
    EXPECT_EQ(Dump()["Lives"], 3);
}

TEST_F(SessionTest, KeyTypesItsCharacterOnlyWhileAnEditBoxHasTheFocus) {
    Start();
    Run({"key 65"});  // nothing focused: no text goes anywhere
    EXPECT_EQ(Dump()["HighText"], "");

    TForm1& f = Form();
    f.HighText->SetEnabled(true);
    f.PanelHigh->SetVisible(true);
    f.HighText->SetText("");
    f.SetFocusedControl(f.HighText);
    // A, 1, Space, period, slash, keypad 7, semicolon; F2 and Home type nothing.
    Run({"key 65", "key 49", "key 32", "key 190", "key 191", "key 103", "key 186", "key 36",
         "key 113"});
    EXPECT_EQ(Dump()["HighText"], "a1 ./7;");

    f.SetFocusedControl(f.Button1);
    const json left = Dump()["HighText"];  // as the exit handler left it
    Run({"key 66", "type b"});
    EXPECT_EQ(Dump()["HighText"], left);
}

TEST_F(SessionTest, SoundsAreReportedOnceEach) {
    Start();
    Run({"menu New1"});
    EXPECT_EQ(Dump()["sounds"], json::array({json::array({"Restart", 7})}));
    EXPECT_EQ(Dump()["sounds"], json::array());
}

TEST_F(SessionTest, ALostBufferIsNoError) {
    Start();
    Run({"lose 7", "menu New1", "wait 100", "menu New1"});
    json d = Dump();
    EXPECT_EQ(d["boxes"], json::array());
    EXPECT_EQ(d["sounds"], json::array({json::array({"Restart", 7}), json::array({"Restart", 7})}));
    for (const char* bad : {"lose 13", "lose -1"})
        EXPECT_THROW(session->Execute(bad), sim::ScriptError);
}

TEST_F(SessionTest, QuitEndsTheSessionAndADumpStillShowsTheStateAtTheQuit) {
    Start();
    Run({"wait 130"});
    EXPECT_EQ(session->Execute("menu Quit1"), sim::SimSession::Status::Quit);
    const std::string atQuit = session->Dump();
    for (const char* later : {"wait 5000", "keyup 32", "menu New1", "click 485 527"})
        EXPECT_EQ(session->Execute(later), sim::SimSession::Status::Quit);
    EXPECT_EQ(out.str(), "");  // nothing runs after the quit
    EXPECT_EQ(session->Execute("dump"), sim::SimSession::Status::Quit);
    EXPECT_EQ(out.str(), atQuit + "\n");
    EXPECT_EQ(json::parse(atQuit)["t"], 130);
}

TEST_F(SessionTest, ShotWritesTheWholeWindow) {
    sim::Options options;
    options.screen = {1024, 768};
    Start(options);
    Run({"shot screen.bmp"});
    std::string bmp = simtest::ReadFile(dir.Path() / "screen.bmp");
    ASSERT_EQ(bmp.size(), 54u + 1024u * 3u * 768u);
    auto u32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at])) |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 1])) << 8 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 2])) << 16 |
               static_cast<std::uint32_t>(static_cast<unsigned char>(bmp[at + 3])) << 24;
    };
    EXPECT_EQ(u32(18), 1024u);
    EXPECT_EQ(u32(22), 768u);
    auto pixel = [&](int x, int y) {  // 0xRRGGBB of window pixel (x, y)
        std::size_t at = 54 + (static_cast<std::size_t>(767 - y) * 1024 + x) * 3;
        return u32(at) & 0xFFFFFF;
    };
    EXPECT_EQ(pixel(5, 700), 0x000000u);  // the black form around the game screen
    EXPECT_NE(pixel(5, 5), 0x000000u);    // the menu bar
    // The water, navy, below the sky: game row 300 is window row 20 + 105 + 300.
    EXPECT_EQ(pixel(112 + 700, 20 + 105 + 300), 0x000080u);
}

// A shot paints what changed a band at a time as it goes out: mid-game, with sprites across
// the bands' edges, it holds what one whole repaint gives, and a second shot with nothing
// changed between holds the same.
TEST_F(SessionTest, ShotInBandsMatchesAWholeRepaint) {
    sim::Options options;
    options.screen = {1024, 768};
    Start(options);
    Run({"menu New1", "keyup 37", "wait 1500", "keyup 32", "wait 700", "shot a.bmp", "shot b.bmp"});
    const std::string a = simtest::ReadFile(dir.Path() / "a.bmp");
    session->App().PaintAll();
    const std::vector<std::uint8_t> whole = sim::EncodeBmp24(session->App().Frame());
    EXPECT_EQ(a, std::string(whole.begin(), whole.end()));
    EXPECT_EQ(simtest::ReadFile(dir.Path() / "b.bmp"), a);
}

}  // namespace
