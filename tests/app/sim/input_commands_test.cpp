// The commands that carry the window's input one event at a time (what a recording holds):
// their parsing, and that they reach the game exactly where the window's events do.
#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/dump.h"
#include "app/sim/journal.h"
#include "app/sim/script.h"
#include "app/sim/session.h"
#include "platform/ui/message_boxes.h"
#include "tests/app/sim/sim_test_support.h"

namespace {

using nlohmann::json;
using sim::Command;

// Each row spells out the whole command, also the fields its line doesn't mention, so the defaults
// are held too: no key or shift, the left button, one click. "mousedown 5 10 left 2" is the row
// that moves the click count off 1.
TEST(InputCommandLine, ParsesEachCommand) {
    struct Case {
        const char* line;
        Command::Kind kind;
        int x, y;
        std::uint16_t key;
        unsigned shift;
        bool right;
        int clicks;
    };
    const Case cases[] = {
        {"keydown 32", Command::Kind::KeyDown, 0, 0, 32, 0, false, 1},
        {"keydown 71 alt", Command::Kind::KeyDown, 0, 0, 71, host::kAlt, false, 1},
        {"keyup 18 ctrl+shift", Command::Kind::KeyUp, 0, 0, 18, host::kCtrl | host::kShift, false,
         1},
        {"mousedown 5 10 right", Command::Kind::MouseDown, 5, 10, 0, 0, true, 1},
        {"mousedown 5 10 left 2", Command::Kind::MouseDown, 5, 10, 0, 0, false, 2},
        {"mouseup -1 7 left", Command::Kind::MouseUp, -1, 7, 0, 0, false, 1},
        {"mousemove -3 4", Command::Kind::MouseMove, -3, 4, 0, 0, false, 1},
        {"resize 800 600", Command::Kind::Resize, 800, 600, 0, 0, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<Command> got = sim::ParseLine(c.line);
        // ParseLine gives an optional, so the ASSERT has to come before the first dereference; it
        // ends the test at the failing row, which the trace names.
        ASSERT_TRUE(got);
        EXPECT_EQ(got->kind, c.kind);
        EXPECT_EQ(got->x, c.x);
        EXPECT_EQ(got->y, c.y);
        EXPECT_EQ(got->key, c.key);
        EXPECT_EQ(got->shift, c.shift);
        EXPECT_EQ(got->right, c.right);
        EXPECT_EQ(got->clicks, c.clicks);
    }
    // The modifiers are bits of one mask, so the order they are combined in is lost: alt | shift
    // comes out as "shift+alt". The next check feeds such a text back through the parser, which
    // has to give the same mask.
    EXPECT_EQ(sim::FormatShift(host::kAlt | host::kShift), "shift+alt");
    EXPECT_EQ(sim::ParseLine("keyup 1 " + sim::FormatShift(host::kAlt | host::kCtrl))->shift,
              host::kAlt | host::kCtrl);
}

// The number after the modifiers is the typed character's code point in decimal: 103 is "g", and
// 1087 is U+043F, which the event carries as the UTF-8 bytes D0 BF. An explicit 0 differs from
// leaving the number out: 0 means nothing was typed, while a missing number falls back on the key
// code, which gives 71 its "g" and 112 nothing.
TEST(InputCommandLine, AKeyPressCarriesTheCharacterItTypedAndASkipItsDueTimes) {
    struct Case {
        const char* line;
        unsigned shift;
        const char* text;  // what the press types for the menus
    };
    const Case cases[] = {
        {"keydown 71 alt 103", host::kAlt, "g"},
        {"keydown 71 alt 1087", host::kAlt, "\xD0\xBF"},  // another layout's letter
        {"keydown 186 246", 0, "\xC3\xB6"},
        {"keydown 65 0", 0, ""},              // a key that typed nothing
        {"keydown 71 alt", host::kAlt, "g"},  // without it, a US keyboard's
        {"keydown 112", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::optional<Command> got = sim::ParseLine(c.line);
        ASSERT_TRUE(got);
        EXPECT_EQ(got->shift, c.shift);
        const std::optional<host::Event> e = sim::InputEvent(*got);
        ASSERT_TRUE(e);
        EXPECT_EQ(e->type, host::Event::Type::KeyDown);
        EXPECT_EQ(e->text, c.text);
    }
    // The line ends in a carriage return, which the parser has to drop, or the last number would
    // not read. The first due time lands in ms and the second in last; 2147483647 is the largest
    // accepted, since one more is refused in the malformed lines below.
    const std::optional<Command> skip = sim::ParseLine("skip TimerWave 300 2147483647\r");
    ASSERT_TRUE(skip);
    EXPECT_EQ(skip->kind, Command::Kind::Skip);
    EXPECT_EQ(skip->text, "TimerWave");
    EXPECT_EQ(skip->ms, 300u);
    EXPECT_EQ(skip->last, 2147483647u);
}

// Each event goes through InputLine, ParseLine and InputEvent and is compared with where it
// started. A new kind of recorded input needs a row here and, if it carries new fields, a
// comparison below.
TEST(InputCommandLine, EveryInputTheWindowRecordsReadsBackAsTheSameEvent) {
    using Type = host::Event::Type;
    auto event = [](Type type, int x, int y, std::uint16_t key, unsigned shift, std::string text,
                    host::MouseButton button, int clicks) {
        host::Event e;
        e.type = type;
        e.x = x;
        e.y = y;
        e.key = key;
        e.shift = shift;
        e.text = std::move(text);
        e.button = button;
        e.clicks = clicks;
        return e;
    };
    const auto left = host::MouseButton::Left, right = host::MouseButton::Right;
    // The typed text starts and ends with spaces, which have to survive the line's parsing. Its
    // literal is split because a hex escape takes every hex digit that follows: joined up, the "c"
    // would become part of the escape. The lowest int is written as a subtraction because
    // 2147483648 alone doesn't fit an int.
    const host::Event events[] = {
        event(Type::KeyDown, 0, 0, 71, host::kAlt, "g", left, 1),
        event(Type::KeyDown, 0, 0, 81, 0, "\xD0\xB9", left, 1),
        event(Type::KeyDown, 0, 0, 121, host::kShift | host::kCtrl, "", left, 1),
        event(Type::KeyUp, 0, 0, 18, host::kAlt, "", left, 1),
        event(Type::TextInput, 0, 0, 0, 0,
              " R\xC3\xA9"
              "c  ",
              left, 1),
        event(Type::MouseDown, -2147483647 - 1, 2147483647, 0, 0, "", right, 1),
        event(Type::MouseDown, 12, 10, 0, 0, "", left, 2),
        event(Type::MouseUp, 35, 333, 0, 0, "", left, 1),
        event(Type::MouseMove, 40, 50, 0, 0, "", left, 1),
        event(Type::Resize, 900, 700, 0, 0, "", left, 1),
    };
    for (const host::Event& e : events) {
        // With true a mouse move is written as well; the first check after the loop passes false
        // and gets an empty line for one.
        const std::string line = sim::InputLine(e, true);
        SCOPED_TRACE(line);
        const std::optional<Command> c = sim::ParseLine(line);
        ASSERT_TRUE(c);
        const std::optional<host::Event> back = sim::InputEvent(*c);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->type, e.type);
        EXPECT_EQ(back->text, e.text);
        // A resize counts as a pointer event here because its width and height travel in x and y.
        const bool pointer = e.type == Type::MouseDown || e.type == Type::MouseUp ||
                             e.type == Type::MouseMove || e.type == Type::Resize;
        if (pointer) {
            EXPECT_EQ(std::pair(back->x, back->y), std::pair(e.x, e.y));
        }
        if (e.type == Type::MouseDown || e.type == Type::MouseUp) {
            EXPECT_EQ(back->button, e.button);
        }
        // Only a press has its click count compared: a mouseup line has no place for one, and
        // "mouseup 1 2 left 2" is refused.
        if (e.type == Type::MouseDown) {
            EXPECT_EQ(back->clicks, e.clicks);
        }
        if (e.type == Type::KeyDown || e.type == Type::KeyUp) {
            EXPECT_EQ(std::pair(back->key, back->shift), std::pair(e.key, e.shift));
        }
    }
    // What the game does nothing with is not written.
    EXPECT_EQ(sim::InputLine(event(Type::MouseMove, 1, 2, 0, 0, "", left, 1), false), "");
    // A character that arrives as text while Alt is held gives no line.
    EXPECT_EQ(sim::InputLine(event(Type::TextInput, 0, 0, 0, host::kAlt, "g", left, 1), true), "");
    EXPECT_EQ(
        sim::InputLine(event(Type::MouseDown, 1, 2, 0, 0, "", host::MouseButton::Middle, 1), true),
        "");
    // Two characters at once are no access key: the press carries none.
    EXPECT_EQ(sim::InputLine(event(Type::KeyDown, 0, 0, 65, 0, "ab", left, 1), true),
              "keydown 65 0");
}

TEST(InputCommandLine, RefusesMalformedLines) {
    // Several numbers sit just past a limit: 55296 is D800 hex, the first surrogate and so no
    // character, and 1114112 is one past the last code point, 10FFFF hex. Key 70000 doesn't fit
    // the 16 bits of a key code. A skip needs a known timer and two times in rising order, so "10
    // 5" fails, as does a time below 0 or above 2147483647.
    for (const char* line : {"keydown",
                             "keydown 1 alt 2 3",
                             "keydown 1 2 alt",
                             "keydown 1 -1",
                             "keydown 1 55296",
                             "keydown 1 1114112",
                             "keydown 1 meta",
                             "keydown 1 alt+",
                             "keyup 70000",
                             "mousedown 1 2",
                             "mousedown 1 2 middle",
                             "mousedown 1 2 left 3",
                             "mouseup 1 2 left 2",
                             "mousemove 1",
                             "resize 0 600",
                             "resize 800 -1",
                             "resize 800 600 1",
                             "skip TimerSub 5",
                             "skip TimerFoo 5 10",
                             "skip TimerSub 10 5",
                             "skip TimerSub -50 0",
                             "skip TimerSub 0 2147483648"}) {
        SCOPED_TRACE(line);
        EXPECT_THROW(sim::ParseLine(line), sim::ScriptError);
    }
}

TEST(InputCommandLine, AScriptCarriesItsOwnOptionsInItsFirstComments) {
    // The second "#! args:" line comes after a command, so "--late" must not show up among the
    // options.
    std::istringstream script(
        "# vostrel recording 1\n#! args: --screen 800x600\n\nwait 5\n#! args: --late\n");
    EXPECT_EQ(sim::HeaderArguments(script), (std::vector<std::string>{"--screen", "800x600"}));
    std::string first;
    std::getline(script, first);
    EXPECT_EQ(first, "# vostrel recording 1");  // read back to its start
}

class InputCommandTest : public ::testing::Test {
  protected:
    // The stream is declared before the session, so it exists when the session is given it and is
    // destroyed after it.
    InputCommandTest() { session = std::make_unique<sim::SimSession>(sim::Options{}, out); }
    void Run(const std::vector<std::string>& lines) {
        for (const std::string& line : lines) session->Execute(line);
    }
    // Parsed, so that two dumps compare by value and single entries can be looked up.
    json Dump() { return json::parse(session->Dump()); }
    // A window point of a game-screen point.
    std::string At(int gx, int gy) {
        // The panel's place is read at the time of the call, so a point kept from before a resize
        // would be out of date.
        const ui::Rect r = session->Form().Panelspel->ScreenRect();
        return std::to_string(r.x + gx) + " " + std::to_string(r.y + gy);
    }

    simtest::ScratchDir dir;
    std::ostringstream out;
    std::unique_ptr<sim::SimSession> session;
};

TEST_F(InputCommandTest, PressAndReleaseOnAButtonAreTheClickOfThatPoint) {
    const std::string button = At(234 + 8 + 5, 514 + 8 + 5);  // New Game
    // A second session gets the same waits but a single click command, so both clocks stand at the
    // same time when the dumps are compared. "click" takes game-screen coordinates, 234 + 8 + 5 =
    // 247 and 514 + 8 + 5 = 527, where "mousedown" needs the window point from At.
    sim::SimSession other(sim::Options{}, out);
    Run({"wait 120", "mousedown " + button + " left"});
    other.Execute("wait 120");
    EXPECT_EQ(Dump()["shown"]["Panelknappar"], true) << "a press alone clicks nothing";
    Run({"mouseup " + button + " left", "wait 500"});
    other.Execute("click 247 527");
    other.Execute("wait 500");
    const json clicked = json::parse(other.Dump());
    EXPECT_EQ(clicked, Dump());
    // Equal dumps alone would also come from two sessions in which nothing was clicked; the hidden
    // panel shows that the click took effect.
    EXPECT_EQ(clicked["shown"]["Panelknappar"], false);
}

TEST_F(InputCommandTest, TheMenuBarIsPressedAndKeyedAsInTheWindow) {
    Run({"mousedown 12 10 left", "mouseup 12 10 left"});
    ASSERT_NE(session->App().OpenMenuItem(), nullptr);
    EXPECT_EQ(session->App().OpenMenuItem()->Name(), "Game1");
    Run({"mousemove 30 52", "wait 1000"});  // left open while the game runs
    EXPECT_EQ(session->App().HighlightedItem(), 1);
    // Escape twice. The menu has to be closed here, or the Alt+G check that follows would find
    // Game1 still open from the mouse press.
    Run({"keydown 27", "keyup 27", "keydown 27", "keyup 27"});
    EXPECT_EQ(session->App().OpenMenuItem(), nullptr);

    Run({"keydown 18 alt", "keydown 71 alt", "keyup 71 alt", "keyup 18"});
    ASSERT_NE(session->App().OpenMenuItem(), nullptr);
    EXPECT_EQ(session->App().OpenMenuItem()->Name(), "Game1");

    // Over the other title the pointer opens that menu; F10 then leaves the menus.
    Run({"mousemove 55 10"});
    ASSERT_NE(session->App().OpenMenuItem(), nullptr);
    EXPECT_EQ(session->App().OpenMenuItem()->Name(), "N3");
    Run({"keydown 121", "keyup 121"});
    EXPECT_FALSE(session->App().MenuMode());
}

TEST_F(InputCommandTest, AKeyPressReachesAnOpenMessageBox) {
    session->App().MessageBox("Hello", "Vostrel", ui::BoxIcon::Error);
    // Enter, sent by both commands: "key" leaves the box standing, and only the keydown and keyup
    // pair closes it.
    Run({"key 13"});
    EXPECT_EQ(Dump()["boxes"].size(), 1u) << "the old key command waits for the box";
    Run({"keydown 13", "keyup 13"});
    EXPECT_EQ(Dump()["boxes"].size(), 0u);
}

TEST_F(InputCommandTest, AResizeCentresTheGameScreenAgain) {
    Run({"resize 900 700"});
    const json d = Dump();
    EXPECT_EQ(session->Form().Width(), 900);
    // Both halves are rounded down separately, which matters for odd sizes: a panel 601 wide would
    // sit at 450 - 300 = 150, while (900 - 601) / 2 gives 149.
    EXPECT_EQ(d["Panelspel"][0], 900 / 2 - session->Form().Panelspel->Width() / 2);
    EXPECT_EQ(d["Panelspel"][1], 700 / 2 - session->Form().Panelspel->Height() / 2);
}

}  // namespace
