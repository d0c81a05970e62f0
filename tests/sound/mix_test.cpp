// The whole chain heard through the capturing device: the bank's sounds as the game starts
// them, at their stored volumes, cut and restarted, repeated and mixed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "sound_test_util.h"

namespace {

using soundtest::Chain;
using Samples = std::vector<std::int16_t>;

constexpr std::size_t FramesIn(std::uint32_t ms) { return ms * 441 / 10; }

// The output of a fresh chain in which the given sounds are restarted together.
Samples Mixed(const std::vector<int>& sounds, std::uint32_t ms,
              const soundtest::Bytes& bank = soundtest::BankBytes()) {
    Chain chain(bank);
    chain.Start();
    for (int i : sounds) chain.audio->Sound(i).Restart();
    chain.Advance(ms);
    return *chain.captured;
}

TEST(MixTest, RestartedSoundIsHeardAtItsStoredVolume) {
    for (int index : {0, 3, 7, 9, 11, 12}) {
        SCOPED_TRACE(index);
        Chain chain;
        chain.Start();
        chain.Advance(20);  // the sound starts where the mix stands, not at frame 0
        const std::size_t start = chain.Frames();
        chain.audio->Sound(index).Restart();
        chain.Advance(300);

        SoundRecord r = chain.library->Sounds().GetSound(index);
        const double gain = std::pow(10.0, r.Volume / 2000.0);
        const int channels = r.Format.channels;
        const std::size_t step = 44100 / r.Format.samplesPerSec;  // output frames per sample
        for (std::size_t k = 0; k < 3000; ++k) {
            const std::size_t frame = start + k * step;
            const double left = (r.Data[k * channels] - 128) * 256.0 * gain;
            const double right = (r.Data[k * channels + channels - 1] - 128) * 256.0 * gain;
            ASSERT_NEAR(chain.Left(frame), left, 1.0) << k;
            ASSERT_NEAR(chain.Right(frame), right, 1.0) << k;
        }
        for (std::size_t f = 0; f < start; ++f) ASSERT_EQ(chain.Left(f), 0);
    }
}

TEST(MixTest, RestartHalfwayCutsTheSoundAndStartsItAgain) {
    Chain chain;
    chain.Start();
    chain.audio->Sound(8).Restart();
    chain.Advance(500);
    const std::size_t again = chain.Frames();
    chain.audio->Sound(8).Restart();
    chain.Advance(1100);
    const std::size_t length = FramesIn(1000);
    // From the second start on, the output is the sound from its beginning once more...
    const Samples whole = Mixed({8}, 1100);
    for (std::size_t f = 0; f < length; ++f) ASSERT_EQ(chain.Left(again + f), whole[2 * f]) << f;
    // ...and it ends 1000 ms after that start, not after the first.
    for (std::size_t f = again + length + 4; f < chain.Frames(); ++f) ASSERT_EQ(chain.Left(f), 0);
}

TEST(MixTest, EnginePlayedOnEveryPlaneTickRepeatsWithoutAGapLongerThanATick) {
    Chain chain;
    chain.Start();
    TKitSoundBuffer* engine = &chain.audio->Sound(11);
    int replays = 0;
    for (int tick = 1; tick <= 160; ++tick) {  // 8 s of a flight, TimerPlane every 50 ms
        chain.Advance(50);
        std::uint32_t status = 0;
        engine->DirectSoundBuffer()->GetStatus(status);
        if (tick > 1 && !(status & ds::DSBSTATUS_PLAYING)) ++replays;
        engine->Play();
    }
    EXPECT_EQ(replays, 2);  // 8 s hold almost three engine sounds
    const std::size_t first = FramesIn(50);
    std::size_t run = 0, longest = 0;
    for (std::size_t f = first; f < chain.Frames(); ++f) {
        run = chain.Left(f) == 0 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    EXPECT_LE(longest, FramesIn(50));
    EXPECT_LT(longest, FramesIn(5));  // in fact each replay follows within a millisecond
}

TEST(MixTest, TwoSoundsStartedTogetherAreBothInTheMix) {
    const Samples a = Mixed({0}, 600), b = Mixed({12}, 600), both = Mixed({0, 12}, 600);
    ASSERT_EQ(both.size(), a.size());
    int aHeard = 0, bHeard = 0;
    for (std::size_t i = 0; i < both.size(); ++i) {
        ASSERT_NEAR(both[i], a[i] + b[i], 1) << i;
        aHeard += a[i] != 0;
        bHeard += b[i] != 0;
    }
    EXPECT_GT(aHeard, 20000);
    EXPECT_GT(bHeard, 20000);
}

// The bank with the given sounds four times as far from silence (within the 8-bit range): as
// loud as they would be without the bank's headroom.
soundtest::Bytes Louder(const std::vector<int>& sounds) {
    soundtest::Bytes bank = soundtest::BankBytes();
    std::size_t at = 8;
    for (int i = 0; i < 13; ++i) {
        std::uint32_t size = 0;
        for (int b = 0; b < 4; ++b)
            size |= static_cast<std::uint32_t>(bank[at + 40 + b]) << (8 * b);
        if (std::find(sounds.begin(), sounds.end(), i) != sounds.end()) {
            for (std::size_t k = at + 44; k < at + 44 + size; ++k)
                bank[k] = static_cast<std::uint8_t>(std::clamp(128 + 4 * (bank[k] - 128), 0, 255));
        }
        at += 44 + size;
    }
    return bank;
}

TEST(MixTest, LoudSoundsTogetherClipRatherThanWrap) {
    const std::vector<int> loud = {1, 5, 7, 12};  // all at full volume
    const soundtest::Bytes bank = Louder(loud);
    std::vector<Samples> alone;
    for (int i : loud) alone.push_back(Mixed({i}, 1500, bank));
    const Samples together = Mixed(loud, 1500, bank);
    int clipped = 0;
    for (std::size_t k = 0; k < together.size(); ++k) {
        int sum = 0;
        for (const Samples& s : alone) sum += s[k];
        if (sum > 32767) {
            ++clipped;
            ASSERT_EQ(together[k], 32767) << k;
        } else if (sum < -32768) {
            ++clipped;
            ASSERT_EQ(together[k], -32768) << k;
        } else {
            ASSERT_NEAR(together[k], sum, 2) << k;
        }
    }
    EXPECT_GT(clipped, 100);
}

TEST(MixTest, SoundsTheGameStartsTogetherFitWithoutClipping) {
    // A mine on the ship; the plane down on it; a submarine sunk; the gun on the plane and on
    // the man; and the four loudest of all, at full volume, each at most a quarter of full
    // scale.
    const std::vector<std::vector<int>> together = {{1, 8}, {1, 6, 8}, {12, 6},
                                                    {9, 6}, {9, 10},   {1, 5, 7, 12}};
    for (const std::vector<int>& sounds : together) {
        SCOPED_TRACE(::testing::PrintToString(sounds));
        const Samples mix = Mixed(sounds, 2800);
        int full = 0, peak = 0;
        for (std::int16_t v : mix) {
            full += v >= 32767 || v <= -32767;
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        }
        EXPECT_EQ(full, 0) << "peak " << peak;
        EXPECT_GT(peak, 10000);  // still loud
    }
}

}  // namespace
