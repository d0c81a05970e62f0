// An hour of virtual time through several games, with random play: no error box ever opens,
// every game ends, and the name entries save a table that reads back. Its real use is under
// AddressSanitizer and UndefinedBehaviorSanitizer, where the same test runs in that build.
#include <random>
#include <string>

#include "platform/ui/message_boxes.h"
#include "scores/highscores.h"
#include "tests/game/scenario.h"

namespace scenario {
namespace {

class Soak : public Scenario {};

TEST_F(Soak, AnHourOfPlayThroughSeveralGames) {
    std::mt19937 rng(7);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::uint64_t hour = 3600 * 1000;
    int games = 0, entries = 0;
    S().Execute("menu New1");
    ++games;
    while (Now() < hour) {
        const int r = pick(0, 99);
        if (r < 50) {
            S().Execute("wait " + std::to_string(pick(20, 600)));
        } else if (r < 65) {
            S().Execute(pick(0, 1) ? "keyup 37" : "keyup 39");
        } else if (r < 78) {
            S().Execute(pick(0, 1) ? "keyup 32" : "keyup 40");
        } else if (r < 88) {
            S().Execute("click " + std::to_string(pick(0, 799)) + " " +
                        std::to_string(pick(210, 470)));
        } else if (r < 95) {
            S().Execute("click " + std::to_string(pick(0, 799)) + " " +
                        std::to_string(pick(41, 205)));
        } else if (r < 97) {
            S().Execute("dblclick " + std::to_string(pick(0, 799)) + " " +
                        std::to_string(pick(41, 470)));
        } else {
            S().Execute(pick(0, 1) ? "menu Help1" : "menu HighScore1");
            S().Execute("key 13");  // OK on the panel just shown
        }
        ASSERT_TRUE(S().App().Boxes().empty())
            << "error box at t=" << Now() << ": " << S().App().Boxes().front().text;
        if (G().Lives == 0) {
            if (F().PanelHigh->Visible() && F().Save->Visible()) {
                S().Execute("type Soak " + std::to_string(games));
                S().Execute("key 13");
                ++entries;
            }
            S().Execute("wait 1000");
            S().Execute("menu New1");
            ++games;
        }
    }
    RecordProperty("games", games);
    RecordProperty("entries", entries);
    EXPECT_GE(games, 3);
    // Whatever the games left in the file reads back as the table the game holds.
    if (entries > 0) {
        HighScoreTable read;
        LoadHighScores(read, ".");
        EXPECT_EQ(read.HighScores, F().Table().HighScores);
    }
}

}  // namespace
}  // namespace scenario
