// The SDL end: SDL's own audio thread pulls the mix, so sounds end in real time without the
// host's clock. Runs on SDL's dummy driver; it waits in polls with a generous limit.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host/desktop/sdl_audio_output.h"
#include "tests/sound/sound_test_util.h"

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

// The SDL end with a tap on what it hands to SDL: how many periods, and every sample heard.
class Tapped : public ds::AudioOutput {
  public:
    explicit Tapped(std::unique_ptr<ds::AudioOutput> real) : real_(std::move(real)) {}
    void Start(Pull pull) override {
        real_->Start([this, pull](std::int16_t* out, std::size_t frames) {
            const bool playing = pull(out, frames);
            ++periods;
            std::lock_guard lock(mutex);
            for (std::size_t i = 0; i < frames; ++i)
                if (out[2 * i] != 0) heard.push_back(out[2 * i]);
            return playing;
        });
    }
    void Stop() override { real_->Stop(); }
    void Advance(std::size_t frames) override { real_->Advance(frames); }
    void Wake() override { real_->Wake(); }

    std::atomic<int> periods{0};
    std::mutex mutex;
    std::vector<std::int16_t> heard;

  private:
    std::unique_ptr<ds::AudioOutput> real_;
};

TEST_F(SdlAudioTest, ThreadRestsInSilenceAndASoundStartedThenIsHeardWholeFromItsFirstSample) {
    Tapped* tap = nullptr;
    ds::DeviceConfig config;
    config.makeOutput = [&tap]() -> std::unique_ptr<ds::AudioOutput> {
        auto t = std::make_unique<Tapped>(host::SdlAudioOutput::Open());
        tap = t.get();
        return t;
    };
    ds::SetDeviceFactory(config);
    ds::Device* d = nullptr;
    ASSERT_EQ(ds::DirectSoundCreate(nullptr, &d, nullptr), ds::DS_OK);
    ds::DevicePtr device(d);
    ASSERT_EQ(device->SetCooperativeLevel(this, ds::DSSCL_PRIORITY), ds::DS_OK);
    ds::WaveFormat f;
    f.formatTag = ds::WAVE_FORMAT_PCM;
    f.channels = 1;
    f.samplesPerSec = 44100;
    f.bitsPerSample = 16;
    f.blockAlign = 2;
    f.avgBytesPerSec = 88200;
    ds::BufferDesc desc;
    desc.flags = ds::DSBCAPS_STATIC;
    desc.bufferBytes = 600;
    desc.format = &f;
    ds::Buffer* b = nullptr;
    ASSERT_EQ(device->CreateSoundBuffer(desc, &b, nullptr), ds::DS_OK);
    ds::BufferPtr sound(b);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    ASSERT_EQ(sound->Lock(0, 600, &p1, &n1, &p2, &n2, 0), ds::DS_OK);
    std::vector<std::int16_t> whole(300);
    for (int i = 0; i < 300; ++i) whole[i] = static_cast<std::int16_t>(1000 + i);
    std::memcpy(p1, whole.data(), 600);
    ASSERT_EQ(sound->Unlock(p1, n1, p2, n2), ds::DS_OK);

    // Nothing plays: after the first silent period no more are asked for (a period is 12 ms).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int resting = tap->periods;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_LE(tap->periods - resting, 1);

    // Started at rest, just after an end, or while the last silent period is mixed.
    for (int round = 0; round < 30; ++round) {
        SCOPED_TRACE(round);
        std::this_thread::sleep_for(std::chrono::milliseconds(round % 15));
        ASSERT_EQ(sound->Play(0, 0, 0), ds::DS_OK);
        std::uint32_t status = 0;
        ASSERT_TRUE(Eventually([&] {
            sound->GetStatus(status);
            return !(status & ds::DSBSTATUS_PLAYING);
        }));
        std::lock_guard lock(tap->mutex);
        EXPECT_EQ(tap->heard, whole);
        tap->heard.clear();
    }
    // Closing while the thread rests does not wait for a sound.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    sound.reset();
    device.reset();
    ds::ResetDeviceFactory();
}

}  // namespace
