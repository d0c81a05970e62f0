// The random source against values worked out independently of the game's code.
#include "game/random.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Draw {
    std::uint32_t n;
    std::uint32_t state;  // after the draw
    std::uint32_t result;
};

// The first nine draws from program start, with assorted ranges.
constexpr Draw kSequence[] = {
    {530, 1u, 0},
    {530, 134775814u, 16},
    {800, 3698175007u, 688},
    {200, 870078620u, 40},
    {20, 1172187917u, 5},
    {5, 2884733762u, 3},
    {4294967295u, 1368768587u, 1368768586u},
    {0, 694906232u, 0},
    {1, 1598751577u, 0},
};

TEST(RandomSource, FollowsTheSequenceFromProgramStart) {
    RandomSource random;
    EXPECT_EQ(random.state, 0u);
    for (const Draw& d : kSequence) {
        SCOPED_TRACE(testing::Message() << "n=" << d.n << " state=" << d.state);
        EXPECT_EQ(random.Next(d.n), d.result);
        EXPECT_EQ(random.state, d.state);
    }
}

TEST(RandomSource, StateWrapsModulo32Bits) {
    RandomSource random;
    random.state = 0xFFFFFFFFu;
    random.Next(10);
    // 0xFFFFFFFF * 134775813 + 1, modulo 2^32, is 1 - 134775813.
    EXPECT_EQ(random.state, static_cast<std::uint32_t>(1u - 134775813u));
}

TEST(RandomSource, LargestStateGivesTheTopOfTheRange) {
    RandomSource random;
    random.state = 1298181734u;  // steps to 0xFFFFFFFF
    EXPECT_EQ(random.Next(7), 6u);
    EXPECT_EQ(random.state, 0xFFFFFFFFu);
}

}  // namespace
