// The runner's script language and command line, parsed without a game.
#include "app/sim/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/sim/options.h"

namespace {

using sim::Command;
using Kind = sim::Command::Kind;

// Feeds single script lines and argument lists to the two parsers and checks what comes back, with
// no session behind them. ParseLine has three outcomes, each with its own test: nothing for a
// blank line or comment, a Command for a good line, a ScriptError for a bad one. ParseCommandLine
// gives an Options or throws the same ScriptError.
TEST(ScriptLine, BlankLinesAndCommentsAreSkipped) {
    for (const char* line : {"", "   ", "\t", "\r", "# menu New1", "   # indented comment", "#"})
        EXPECT_FALSE(sim::ParseLine(line).has_value()) << "'" << line << "'";
}

TEST(ScriptLine, ParsesEachCommand) {
    // The defaults stand for fields a command does not use, so a row that stops early still checks
    // that they come back as zero or empty. Rows fill the fields in order: "lose 12" needs four
    // zeros before its sound number.
    struct Case {
        const char* line;
        Kind kind;
        std::uint64_t ms = 0;
        std::uint16_t key = 0;
        int x = 0, y = 0, sound = 0;
        std::string text = {};
    };
    // Only type keeps blanks: one after the word is the separator and the rest is text, so "type
    // two  blanks " yields a leading and a trailing blank. A carriage return at the end is dropped
    // even there. Other commands ignore extra blanks and tabs.
    const std::vector<Case> cases = {
        {"wait 0", Kind::Wait},
        {"wait 3000", Kind::Wait, 3000},
        {"wait 2147483647", Kind::Wait, 2147483647},
        {"keyup 32", Kind::KeyUp, 0, 32},
        {"key 9", Kind::Key, 0, 9},
        {"key 65535", Kind::Key, 0, 65535},
        {"click 400 300", Kind::Click, 0, 0, 400, 300},
        {"rclick -5 -7", Kind::RClick, 0, 0, -5, -7},
        {"dblclick +1 2", Kind::DblClick, 0, 0, 1, 2},
        {"menu New1", Kind::Menu, 0, 0, 0, 0, 0, "New1"},
        {"menu N3", Kind::Menu, 0, 0, 0, 0, 0, "N3"},
        {"ok", Kind::Ok},
        {"lose 12", Kind::Lose, 0, 0, 0, 0, 12},
        {"lose 99", Kind::Lose, 0, 0, 0, 0, 99},  // the bank is the session's to check
        {"dump", Kind::Dump},
        {"shot out/a.bmp", Kind::Shot, 0, 0, 0, 0, 0, "out/a.bmp"},
        {"  wait\t40  ", Kind::Wait, 40},
        {"dump\r", Kind::Dump},
        {"type Name?", Kind::Type, 0, 0, 0, 0, 0, "Name?"},
        {"type  two  blanks ", Kind::Type, 0, 0, 0, 0, 0, " two  blanks "},
        {"type Åsa\r", Kind::Type, 0, 0, 0, 0, 0, "Åsa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto parsed = sim::ParseLine(c.line);
        // This must stop the test on failure, since the checks below read through the optional.
        ASSERT_TRUE(parsed.has_value());
        EXPECT_EQ(parsed->kind, c.kind);
        EXPECT_EQ(parsed->ms, c.ms);
        EXPECT_EQ(parsed->key, c.key);
        EXPECT_EQ(parsed->x, c.x);
        EXPECT_EQ(parsed->y, c.y);
        EXPECT_EQ(parsed->sound, c.sound);
        EXPECT_EQ(parsed->text, c.text);
    }
}

TEST(ScriptLine, RefusesMalformedLines) {
    // Several rows sit one step past a value accepted above: 65536 for a key, 2147483648 for a
    // wait.
    const std::vector<const char*> bad = {
        // unknown commands; commands are lower case
        "jump 3",
        "Wait 10",
        // wrong argument counts
        "wait",
        "wait 10 20",
        "keyup",
        "key 32 32",
        "click 10",
        "click 10 20 30",
        "dblclick",
        "menu",
        "menu New1 Quit1",
        "ok now",
        "dump 1",
        "lose",
        "shot",
        "shot a b",
        // nothing to type
        "type",
        "type ",
        // not integers, or out of range
        "wait 1.5",
        "wait 10ms",
        "wait x",
        "wait 99999999999999999999",
        // every number stays within signed 32 bits, a wait's included
        "wait 2147483648",
        "wait 9223372036854775807",
        "click 2147483648 0",
        "dblclick 0 -2147483649",
        "lose 2147483648",
        "keyup 65536",
        "keyup -1",
        "click a 20",
        "rclick 1 2.0",
        "click 1 4294967296",
        "lose one",
        // a negative wait
        "wait -1",
        // unknown menu items: names are exact, separators cannot be chosen
        "menu Bogus1",
        "menu new1",
        "menu N1",
    };
    for (const char* line : bad) {
        // A number too long to convert must surface as a ScriptError too; a standard library
        // exception escaping from the conversion would fail here.
        EXPECT_THROW(sim::ParseLine(line), sim::ScriptError) << "'" << line << "'";
    }
}

std::vector<std::string> Args(std::initializer_list<const char*> list) {
    // The braces select the constructor that takes two iterators, because a pointer to const char*
    // cannot become a string. Each literal is copied into a string of its own.
    return {list.begin(), list.end()};
}

TEST(CommandLine, DefaultsAndOptions) {
    sim::Options none = sim::ParseCommandLine({});
    EXPECT_EQ(none.screen.w, 1024);
    EXPECT_EQ(none.screen.h, 768);
    EXPECT_FALSE(none.noSoundDevice);
    EXPECT_FALSE(none.refusePrimaryFormat);
    EXPECT_FALSE(none.script.has_value());

    // The script name stands between options on purpose: order is free, and a name does not end
    // the options.
    auto args =
        Args({"--screen", "640x480", "--refuse-primary-format", "play.txt", "--no-sound-device"});
    sim::Options all = sim::ParseCommandLine(args);
    EXPECT_EQ(all.screen.w, 640);
    EXPECT_EQ(all.screen.h, 480);
    EXPECT_TRUE(all.noSoundDevice);
    EXPECT_TRUE(all.refusePrimaryFormat);
    // An empty optional never equals a value, so this also checks that a script was set.
    EXPECT_EQ(all.script, "play.txt");
}

TEST(CommandLine, RefusesMalformedArguments) {
    // A size needs two positive numbers around the x. A leading dash marks an option, so "-x" is
    // an unknown one and not a script name.
    const std::vector<std::vector<std::string>> bad = {
        Args({"--screen"}),          Args({"--screen", "800"}),
        Args({"--screen", "0x600"}), Args({"--screen", "800x"}),
        Args({"--screen", "axb"}),   Args({"--screen", "-8x6"}),
        Args({"--sound"}),           Args({"-x"}),
        Args({"a.txt", "b.txt"}),
    };
    for (const auto& args : bad) {
        // The message shows the first argument only, so the six --screen rows read alike when one
        // fails.
        EXPECT_THROW(sim::ParseCommandLine(args), sim::ScriptError) << args[0];
    }
}

}  // namespace
