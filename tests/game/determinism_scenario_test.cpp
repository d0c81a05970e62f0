// The same events give the same game: a long random script, played twice from program
// start, gives the same dumps line for line.
#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/game/scenario.h"

namespace scenario {
namespace {

// Ten minutes of virtual time: steering, drops, clicks in the water and the sky, menus and
// the panels' buttons, with a dump every second or so. New games at the start and halfway.
std::vector<std::string> LongScript() {
    std::mt19937 rng(20240611);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<std::string> lines = {"menu New1"};
    int t = 0, sinceDump = 0;
    bool secondGame = false;
    while (t < 600000) {
        const int r = pick(0, 99);
        if (r < 45) {
            const int ms = pick(10, 400);
            lines.push_back("wait " + std::to_string(ms));
            t += ms;
            sinceDump += ms;
        } else if (r < 60) {
            lines.push_back(pick(0, 1) ? "keyup 37" : "keyup 39");
        } else if (r < 72) {
            lines.push_back(pick(0, 1) ? "keyup 32" : "keyup 40");
        } else if (r < 82) {
            lines.push_back("click " + std::to_string(pick(0, 799)) + " " +
                            std::to_string(pick(210, 470)));
        } else if (r < 90) {
            lines.push_back("click " + std::to_string(pick(0, 799)) + " " +
                            std::to_string(pick(41, 205)));
        } else if (r < 92) {
            lines.push_back("rclick " + std::to_string(pick(0, 799)) + " " +
                            std::to_string(pick(41, 120)));
        } else if (r < 94) {
            lines.push_back("keyup " + std::to_string(pick(0, 1) ? 13 : 65));
        } else if (r < 96) {
            static const char* const kMenus[] = {"Game1", "Continue1", "Help1", "HighScore1",
                                                 "About1"};
            lines.push_back(std::string("menu ") + kMenus[pick(0, 4)]);
        } else if (r < 98) {
            lines.push_back("ok");
        } else {
            // OK on the help panel and on the high-score panel.
            lines.push_back(pick(0, 1) ? "click 361 341" : "click 357 341");
        }
        if (sinceDump >= 1000) {
            lines.push_back("dump");
            sinceDump = 0;
        }
        if (!secondGame && t >= 300000) {
            lines.push_back("menu New1");
            secondGame = true;
        }
    }
    lines.push_back("dump");
    return lines;
}

class Determinism : public Scenario {
  protected:
    std::string Play(const std::vector<std::string>& script, const char* run) {
        const std::filesystem::path here = dir_ / run;
        std::filesystem::create_directory(here);
        std::filesystem::current_path(here);
        Start();
        for (const std::string& line : script) S().Execute(line);
        return out_.str();
    }
};

TEST_F(Determinism, SameLongScriptGivesTheSameDumps) {
    const std::vector<std::string> script = LongScript();
    const std::string first = Play(script, "first");
    const std::string second = Play(script, "second");
    EXPECT_GT(std::count(first.begin(), first.end(), '\n'), 500);
    // The script plays through a game over, so the whole flow is played twice.
    EXPECT_NE(first.find(R"("WaterCaption":"Game Over")"), std::string::npos);
    EXPECT_TRUE(first == second) << "the two runs differ";
}

}  // namespace
}  // namespace scenario
