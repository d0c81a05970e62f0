// vostrel-sim as a program: exit statuses, messages, and what reaches standard output.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/session.h"
#include "tests/app/sim/sim_test_support.h"

namespace {

using nlohmann::json;

// Runs the simulator on short scripts and checks its exit status, its error text and the JSON it
// prints. Lines splits that output, so a count of lines is a count of dumps. The fixture gives
// each test a scratch directory in which scripts, tables and shots meet. Two tests also feed the
// same script to a SimSession in this process and demand equal text or pixels. The statuses
// expected are 0 for a script that ends or quits, 2 for malformed input and 3 when the game cannot
// start.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty entry, and a last line without one still counts: "a\nb\n" and
    // "a\nb" both give two. A carriage return stays on its line, so a session fed from here sees
    // it too.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class RunnerTest : public ::testing::Test {
  protected:
    simtest::ScratchDir dir;
};

TEST_F(RunnerTest, MalformedLineEndsTheRunAfterTheLinesBeforeIt) {
    const std::vector<std::string> bad = {
        "bogus 1",
        "wait",
        "wait 10 20",
        "wait x",
        "wait 2.5",
        "wait -5",
        "keyup",
        "key 70000",
        "click 10",
        "rclick 1 b",
        "dblclick",
        "menu Nope1",
        "menu",
        "ok 1",
        "dump now",
        "type",
        "lose 13",
        "lose -1",
        "shot",
        // numbers beyond signed 32 bits, a wait's included
        "wait 2147483648",
        "wait 9223372036854775807",
        "click 2147483648 0",
        "lose 4294967296",
    };
    for (const std::string& line : bad) {
        SCOPED_TRACE(line);
        simtest::RunResult r =
            simtest::RunScript(dir.Path(), "# first\ndump\n" + line + "\ndump\n");
        EXPECT_EQ(r.status, 2);
        std::vector<std::string> out = Lines(r.out);
        ASSERT_EQ(out.size(), 1u);  // the dump before, not the one after
        EXPECT_NO_THROW(json::parse(out[0]));
        EXPECT_NE(r.err.find("line 3"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
    }
}

TEST_F(RunnerTest, KeysTypeANameAsAKeyboardDoes) {
    // The tenth value is the lowest there is: the game over that nobody steers away from
    // opens the name entry, and the keys type into it.
    simtest::WriteFile(dir.Path() / "Vostrel.qwe",
                       "9\r\n8\r\n7\r\n6\r\n5\r\n4\r\n3\r\n2\r\n1\r\n-2147483648\r\n"
                       "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni\r\nj\r\n");
    // Key codes 90 and 79 are Z and O, which without Shift type small letters; 32 is the blank and
    // 49 the digit 1. The second dump comes before Enter (13), so it shows the text while the
    // entry is still open; the file read at the end shows what Enter saved.
    simtest::RunResult r = simtest::RunScript(
        dir.Path(), "menu New1\nwait 90000\ndump\nkey 90\nkey 79\nkey 32\nkey 49\ndump\nkey 13\n");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(json::parse(out[0])["Focus"], "HighText");
    EXPECT_EQ(json::parse(out[1])["HighText"], "zo 1");
    EXPECT_NE(simtest::ReadFile(dir.Path() / "Vostrel.qwe").find("zo 1\r\n"), std::string::npos);
}

TEST_F(RunnerTest, PressesNoPointerCanMakeDoNothing) {
    // At 640 x 480 the button bar lies below the window and (100, 30) on the menu bar.
    simtest::RunResult r =
        simtest::RunScript(dir.Path(),
                           "click 247 527\nclick 100 30\ndblclick 2147483647 2147483647\n"
                           "click -2147483648 -2147483648\ndump\n",
                           {"--screen", "640x480"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 1u);
    json d = json::parse(out[0]);
    // A started game would show 3 lives, so 0 means no press began one.
    EXPECT_EQ(d["Lives"], 0);
    EXPECT_TRUE(d["Focus"].is_null());
}

// The program reads a script file ahead to keep sound operations only while a dump will report
// them: each dump still reports every one since the one before, as the session does when it
// keeps them all, whether dumps come often, last without a line end, among blanks, or never.
TEST_F(RunnerTest, EachDumpReportsTheSoundsSinceTheOneBefore) {
    // The first script has a commented-out dump, which must not pass for a real one when looking
    // ahead. The second makes sounds after its last dump and the fourth never dumps, so those
    // sounds appear nowhere in the output.
    const std::string scripts[] = {
        "menu New1\nwait 500\n  dump  \r\nwait 3000\n# dump\nkeyup 32\nwait 2000\ndump",
        "dump\nmenu New1\nkeyup 32\nwait 4000\ndump\nkeyup 32\nwait 4000\n",
        "menu New1\nwait 500\nkeyup 32\nwait 9000\ndump\n",
        "menu New1\nwait 5000\n",
    };
    for (const std::string& script : scripts) {
        SCOPED_TRACE(script);
        std::ostringstream kept;
        {
            simtest::ScratchDir own;
            // Declared after its directory, the session is destroyed first, while the directory is
            // still there. Both are gone before the program runs the same script.
            sim::SimSession session(sim::Options{}, kept);
            for (const std::string& line : Lines(script)) session.Execute(line);
        }
        simtest::RunResult r = simtest::RunScript(dir.Path(), script);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, kept.str());
        std::filesystem::remove(dir.Path() / "vostrel.qwe");
    }
}

TEST_F(RunnerTest, MalformedCommandLineExits2) {
    // The first four fail on the arguments themselves: no size, no height, a width of zero, an
    // unknown option. The name missing.txt is well formed but the scratch directory holds no such
    // file, and a second script name is one too many.
    const std::vector<std::vector<std::string>> bad = {
        {"--screen"}, {"--screen", "800"}, {"--screen", "0x600"},
        {"--fast"},   {"missing.txt"},     {"a.txt", "b.txt"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args[0]);
        simtest::RunResult r = simtest::RunSim(dir.Path(), args);
        EXPECT_EQ(r.status, 2);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err, "");
    }
}

TEST_F(RunnerTest, MissingSoundDeviceKeepsTheGameFromStarting) {
    simtest::RunResult r = simtest::RunScript(dir.Path(), "dump\n", {"--no-sound-device"});
    EXPECT_EQ(r.status, 3);
    // The exact match shows that the fatal line takes the place of the script's dump: the game
    // never got far enough to run it.
    EXPECT_EQ(r.out, "{\"fatal\":\"Failed to Create DirectSound\"}\n");
}

TEST_F(RunnerTest, RefusedPrimaryFormatStillPlays) {
    simtest::RunResult r = simtest::RunScript(dir.Path(), "menu New1\nwait 500\ndump\n",
                                              {"--refuse-primary-format", "--screen", "800x600"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 1u);
    json d = json::parse(out[0]);
    EXPECT_EQ(d["t"], 500);
    EXPECT_EQ(d["Lives"], 3);
    EXPECT_EQ(d["boxes"], json::array());
    // With at, an empty sound list throws and fails the test; plain indexing on a non-const array
    // would add a null instead.
    EXPECT_EQ(d["sounds"].at(0), json::array({"Restart", 7}));
    // The panel is centred. A window of 1024x768 puts it at (112, 105), which is half of the extra
    // 224 and 168 pixels further than here.
    EXPECT_EQ(d["Panelspel"], json::array({0, 21}));
}

TEST_F(RunnerTest, QuitEndsTheRunWithStatus0) {
    // Menu Quit, and the QUIT button of the button bar.
    for (const char* quit : {"menu Quit1", "click 485 527"}) {
        SCOPED_TRACE(quit);
        // The wait of 900 would bring the clock to 1000 if it still ran. The last line, malformed
        // anywhere else, would end the run with status 2; after a quit it changes neither the
        // status nor standard error.
        simtest::RunResult r = simtest::RunScript(
            dir.Path(), std::string("wait 100\n") + quit + "\nwait 900\nmenu New1\ndump\nbogus\n");
        EXPECT_EQ(r.status, 0) << r.err;
        // The one dump after the quit: the state at it, the clock stopped there.
        std::vector<std::string> out = Lines(r.out);
        ASSERT_EQ(out.size(), 1u) << r.out;
        EXPECT_EQ(json::parse(out[0])["t"], 100);
        EXPECT_EQ(json::parse(out[0])["shown"]["Panelknappar"], true);
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(RunnerTest, ScriptEndExits0AndDumpsAreOneLineEach) {
    simtest::RunResult r =
        simtest::RunScript(dir.Path(), "dump\r\n\n   \nwait 40\ndump\nmenu About1\ndump");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(json::parse(out[1])["t"], 40);
    EXPECT_EQ(json::parse(out[2])["boxes"], json::array({"Vostrel V2.0"}));
}

TEST_F(RunnerTest, ReadsTheScriptFromStandardInputWhenNoneIsNamed) {
    simtest::WriteFile(dir.Path() / "in.txt", "wait 1000\ndump\n");
    // The shell does the redirecting. Single quotes keep paths with blanks whole, so neither path
    // may hold a single quote itself. Through && a failed cd also gives a nonzero result.
    std::string command = std::string("cd '") + dir.Path().string() + "' && '" +
                          VOSTREL_SIM_BINARY + "' < in.txt > out.txt";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::vector<std::string> out = Lines(simtest::ReadFile(dir.Path() / "out.txt"));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(json::parse(out[0])["t"], 1000);
}

TEST_F(RunnerTest, AScreenTooLargeForAFrameKeepsTheOldFrameAndSaysSo) {
    simtest::RunResult r = simtest::RunScript(dir.Path(), "wait 100\nshot big.bmp\ndump\n",
                                              {"--screen", "2147483647x2147483647"});
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out = Lines(r.out);
    ASSERT_EQ(out.size(), 1u);
    json d = json::parse(out[0]);
    EXPECT_EQ(d["WindowMaximized"], 0);
    ASSERT_EQ(d["boxes"].size(), 1u);
    // The shot is of the frame that could be had: the window's size before maximizing.
    std::string bmp = simtest::ReadFile(dir.Path() / "big.bmp");
    ASSERT_GE(bmp.size(), 26u);
    // Reads the low three bytes of a little-endian number, enough for sizes below 16777216: bytes
    // 00 04 00 give 4 * 256 = 1024. The highest byte read is at 24, which the size check above
    // covers.
    auto le32 = [&](std::size_t at) {
        return static_cast<int>(static_cast<unsigned char>(bmp[at]) |
                                static_cast<unsigned char>(bmp[at + 1]) << 8 |
                                static_cast<unsigned char>(bmp[at + 2]) << 16);
    };
    EXPECT_GT(le32(18), 0);
    EXPECT_LT(le32(18), 4096);
    // A BMP holds its width at byte 18 and its height at 22, and 54 bytes of headers come before
    // the pixels. Rows are padded to four bytes, so the sum fits widths that need no padding: 800
    // pixels take 2400 bytes, and 800x600 gives 1440054 in all.
    EXPECT_EQ(bmp.size(), 54u + static_cast<std::size_t>(le32(18)) * le32(22) * 3);
}

// The program's shots are the pixels a session in this process paints: the captions, the help
// panel's text, a score.
TEST_F(RunnerTest, TheProgramDrawsTheSamePixelsAsASessionOnSdl) {
    const std::vector<std::string> lines = {"wait 100",        "shot start.bmp", "menu Help1",
                                            "wait 100",        "shot help.bmp",  "menu New1",
                                            "keyup 32",        "wait 6000",      "shot game.bmp",
                                            "menu HighScore1", "shot scores.bmp"};
    std::string script;
    for (const std::string& line : lines) script += line + "\n";
    simtest::RunResult r = simtest::RunScript(dir.Path(), script);
    ASSERT_EQ(r.status, 0) << r.err;
    // The session below writes shots of the same names into the same directory. Unless the
    // program's are moved first, they are overwritten and each file is compared with itself.
    for (const char* name : {"start", "help", "game", "scores"})
        std::filesystem::rename(dir.Path() / (std::string(name) + ".bmp"),
                                dir.Path() / (std::string(name) + ".program.bmp"));

    std::ostringstream out;
    sim::SimSession session({}, out);
    for (const std::string& line : lines) session.Execute(line);
    for (const char* name : {"start", "help", "game", "scores"}) {
        const std::string ours = simtest::ReadFile(dir.Path() / (std::string(name) + ".bmp"));
        // Two empty files would compare equal and prove nothing.
        ASSERT_FALSE(ours.empty()) << name;
        // Comparing inside EXPECT_TRUE keeps a mismatch from printing two whole bitmaps into the
        // test log.
        EXPECT_TRUE(ours == simtest::ReadFile(dir.Path() / (std::string(name) + ".program.bmp")))
            << name;
    }
}

}  // namespace
