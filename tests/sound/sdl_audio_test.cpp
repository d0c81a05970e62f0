// The SDL end: SDL's own audio thread pulls the mix, so sounds end in real time without the
// host's clock. Runs on SDL's dummy driver; it waits in polls with a generous limit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/host/sdl_audio_output.h"
#include "sound_test_util.h"

namespace {

bool Playing(TKitSoundBuffer& b) {
    std::uint32_t status = 0;
    b.DirectSoundBuffer()->GetStatus(status);
    return status & ds::DSBSTATUS_PLAYING;
}

// Waits until done() holds, for at most ten seconds.
template <class F>
bool Eventually(F done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

class SdlAudioTest : public ::testing::Test {
  protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        auto probe = host::SdlAudioOutput::Open();
        if (!probe) GTEST_SKIP() << "no SDL audio driver: " << SDL_GetError();
    }
};

TEST_F(SdlAudioTest, AudioThreadPlaysSoundsToTheirEndWhileTheProgramCallsIn) {
    soundtest::Chain chain(soundtest::BankBytes(), host::SdlAudioDevice());
    chain.Start();
    ASSERT_EQ(chain.audio->BufferCount(), 13);
    TKitSoundBuffer& mine = chain.audio->Sound(0);  // 784 ms
    mine.Restart();
    EXPECT_TRUE(Playing(mine));
    // Meanwhile the program keeps calling in from its own thread, as the game's timers do.
    for (int i = 0; i < 200 && Playing(mine); ++i) {
        chain.audio->Sound(11).Play();
        chain.audio->Sound(4).Restart();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(Eventually([&] { return !Playing(mine); }));
    std::uint32_t position = 1;
    mine.DirectSoundBuffer()->GetCurrentPosition(&position, nullptr);
    EXPECT_EQ(position, 0u);
    // The host's clock has no say over this end.
    chain.audio->Sound(8).Restart();
    chain.Advance(5000);
    EXPECT_TRUE(Playing(chain.audio->Sound(8)));
}

TEST_F(SdlAudioTest, LostBufferIsRebuiltWhileTheAudioThreadRuns) {
    soundtest::Chain chain(soundtest::BankBytes(), host::SdlAudioDevice());
    chain.Start();
    for (int i = 0; i < 13; ++i) chain.audio->Sound(i).Restart();
    chain.audio->LoseBuffer(6);
    chain.audio->Sound(6).Play();
    ASSERT_EQ(chain.audio->BufferCount(), 13);
    chain.audio->Sound(6).Play();
    EXPECT_TRUE(Playing(chain.audio->Sound(6)));
}

}  // namespace
