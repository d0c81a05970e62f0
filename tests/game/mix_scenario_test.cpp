// What a player hears: a whole game played by a bot, mixed by the capturing device, never
// reaches full scale.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "tests/game/scenario.h"

namespace scenario {
namespace {

class Mix : public Scenario {};

TEST_F(Mix, AWholeBotPlayedGameNeverReachesFullScale) {
    auto mix = std::make_shared<std::vector<std::int16_t>>();
    sim::Options options;
    options.soundCapture = mix;
    Start(options);
    std::mt19937 rng(20);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::set<int> played;
    NewGame();
    // The bot drops charges near the submarines, shoots at the sky and steers about.
    while (G().Lives > 0 && Now() < 30 * 60 * 1000) {
        const int r = pick(0, 99);
        if (r < 45) {
            S().Wait(static_cast<std::uint64_t>(pick(20, 400)));
        } else if (r < 60) {
            S().KeyUp(pick(0, 1) ? 37 : 39);
        } else if (r < 80) {
            S().KeyUp(32);
        } else {
            S().Click(pick(0, 799), pick(41, 205));
        }
        for (const SoundOp& op : Sounds())
            if (op.first == "Play" || op.first == "Restart") played.insert(op.second);
    }
    S().Wait(7000);  // the last sounds die away
    ASSERT_EQ(G().Lives, 0) << "the game is over";

    int full = 0, peak = 0;
    for (std::int16_t v : *mix) {
        full += v >= 32767 || v <= -32767;
        peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    RecordProperty("seconds", static_cast<int>(mix->size() / 2 / 44100));
    RecordProperty("peak", peak);
    EXPECT_EQ(full, 0) << "peak " << peak;
    EXPECT_GT(peak, 12000);  // sounds meet in the mix, and are heard
    EXPECT_GT(mix->size(), 2u * 44100 * 60);
    EXPECT_GE(played.size(), 9u) << "the game played most of its sounds";
}

}  // namespace
}  // namespace scenario
