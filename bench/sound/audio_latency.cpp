// How long a sound waits between Play and the SDL callback that carries it, on the game's
// sound device (which rests while nothing plays) and, as the yardstick, on a bare SDL audio
// device that runs all the time; and what each costs while nothing plays. Every play starts
// from silence, after a random pause in which the game's device has gone to rest. Each play
// must also be heard whole: its first sample first, every sample once.
//   SDL_AUDIODRIVER=dummy audio_latency [PLAYS] > latency.json
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/dsound/device.h"
#include "platform/dsound/dsound.h"
#include "platform/host/desktop/sdl_audio_output.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kSoundFrames = 300;  // 6.8 ms at the mix rate
constexpr std::int16_t kFirstSample = 1000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double ThreadsCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// What both devices report from their audio thread: when the play was asked for, and the
// callback that first carried it.
struct Probe {
    std::atomic<Clock::rep> askedAt{0};  // 0: nothing asked
    std::atomic<Clock::rep> heardAt{0};
    std::atomic<int> callbacks{0};
    // Of the game's device: the samples heard since the play, as the sound's own numbers.
    std::vector<std::int16_t> heard;
};

// The game's SDL end, with the probe around its pull.
class ProbedOutput : public ds::AudioOutput {
  public:
    ProbedOutput(std::unique_ptr<ds::AudioOutput> real, Probe& probe)
        : real_(std::move(real)), probe_(probe) {}
    void Start(Pull pull) override {
        real_->Start([this, pull](std::int16_t* out, std::size_t frames) {
            const bool playing = pull(out, frames);
            ++probe_.callbacks;
            if (probe_.askedAt.load() != 0 && probe_.heardAt.load() == 0) {
                bool carries = false;
                for (std::size_t i = 0; i < frames; ++i) carries |= out[2 * i] != 0;
                if (carries) probe_.heardAt = Clock::now().time_since_epoch().count();
            }
            if (probe_.askedAt.load() != 0)
                for (std::size_t i = 0; i < frames; ++i)
                    if (out[2 * i] != 0) probe_.heard.push_back(out[2 * i]);
            return playing;
        });
    }
    void Stop() override { real_->Stop(); }
    void Advance(std::size_t frames) override { real_->Advance(frames); }
    void Wake() override { real_->Wake(); }

  private:
    std::unique_ptr<ds::AudioOutput> real_;
    Probe& probe_;
};

struct Run {
    std::string driver;
    std::vector<double> latencyMs;
    int whole = 0;
    double idleCpuPercent = 0;
};

// Plays `plays` times from silence, each after a pause of 25-75 ms; then sits 3 s in silence
// for the idle cost. play() starts the sound; heardWhole() checks the last one afterwards.
template <class PlayFn, class WholeFn>
Run Measure(int plays, Probe& probe, PlayFn play, WholeFn heardWhole) {
    Run run;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pause(25, 75);
    // Some drivers (PulseAudio) ask for their second period only a second or two after the
    // first, whatever plays: the first play waits for that and is not counted.
    for (int i = 0; i < 500 && probe.callbacks.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int i = -1; i < plays; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        probe.heardAt = 0;
        probe.heard.clear();
        const Clock::time_point asked = Clock::now();
        probe.askedAt = asked.time_since_epoch().count();
        play();
        while (probe.heardAt.load() == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        const double ms = Ms(Clock::duration(probe.heardAt.load() - probe.askedAt.load()));
        // The sound has ended: it is shorter than a period, so it is over once the period
        // after the one that carried its start has been mixed (that one is counted before it
        // is reported heard), however late a busy machine runs it. Where the first period
        // carried it all, the device may rest instead: then 0.5 s is surely enough.
        const int carried = probe.callbacks.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        const Clock::time_point giveUp = Clock::now() + std::chrono::milliseconds(500);
        while (probe.callbacks.load() < carried + 1 && Clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        probe.askedAt = 0;
        if (i < 0) continue;
        run.latencyMs.push_back(ms);
        run.whole += heardWhole() ? 1 : 0;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const double c0 = ThreadsCpuSeconds();
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    run.idleCpuPercent = 100 * (ThreadsCpuSeconds() - c0) / (Ms(Clock::now() - t0) / 1000);
    return run;
}

Run GameDevice(int plays) {
    Probe probe;
    ds::DeviceConfig config;
    config.makeOutput = [&probe]() -> std::unique_ptr<ds::AudioOutput> {
        auto real = host::SdlAudioOutput::Open();
        if (!real) return nullptr;
        return std::make_unique<ProbedOutput>(std::move(real), probe);
    };
    ds::SetDeviceFactory(config);
    ds::Device* device = nullptr;
    if (ds::DirectSoundCreate(nullptr, &device, nullptr) != ds::DS_OK) return {};
    ds::DevicePtr owner(device);
    device->SetCooperativeLevel(&probe, ds::DSSCL_PRIORITY);
    ds::WaveFormat f;
    f.formatTag = ds::WAVE_FORMAT_PCM;
    f.channels = 1;
    f.samplesPerSec = ds::kMixRate;
    f.bitsPerSample = 16;
    f.blockAlign = 2;
    f.avgBytesPerSec = 2 * ds::kMixRate;
    ds::BufferDesc desc;
    desc.flags = ds::DSBCAPS_STATIC;
    desc.bufferBytes = 2 * kSoundFrames;
    desc.format = &f;
    ds::Buffer* b = nullptr;
    if (device->CreateSoundBuffer(desc, &b, nullptr) != ds::DS_OK) return {};
    ds::BufferPtr sound(b);
    void *p1 = nullptr, *p2 = nullptr;
    std::uint32_t n1 = 0, n2 = 0;
    sound->Lock(0, desc.bufferBytes, &p1, &n1, &p2, &n2, 0);
    auto* samples = static_cast<std::int16_t*>(p1);
    for (std::uint32_t i = 0; i < kSoundFrames; ++i)
        samples[i] = static_cast<std::int16_t>(kFirstSample + i);
    sound->Unlock(p1, n1, p2, n2);
    const char* driver = SDL_GetCurrentAudioDriver();
    Run run = Measure(
        plays, probe, [&] { sound->Play(0, 0, 0); },
        [&] {
            if (probe.heard.size() != kSoundFrames) return false;
            for (std::uint32_t i = 0; i < kSoundFrames; ++i)
                if (probe.heard[i] != kFirstSample + static_cast<int>(i)) return false;
            return true;
        });
    run.driver = driver ? driver : "?";
    sound.reset();
    owner.reset();
    ds::ResetDeviceFactory();
    return run;
}

void BareCallback(void* userdata, Uint8* stream, int length) {
    auto* probe = static_cast<Probe*>(userdata);
    SDL_memset(stream, 0, static_cast<size_t>(length));
    ++probe->callbacks;
    if (probe->askedAt.load() != 0 && probe->heardAt.load() == 0)
        probe->heardAt = Clock::now().time_since_epoch().count();
}

Run BareDevice(int plays) {
    Probe probe;
    SDL_InitSubSystem(SDL_INIT_AUDIO);
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(ds::kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = BareCallback;
    want.userdata = &probe;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return {};
    SDL_PauseAudioDevice(device, 0);
    Run run = Measure(
        plays, probe, [] {}, [] { return true; });
    SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return run;
}

void Print(const char* name, Run run, bool last) {
    std::vector<double>& l = run.latencyMs;
    std::sort(l.begin(), l.end());
    const auto at = [&](double q) {
        return l.empty() ? 0.0 : l[static_cast<std::size_t>(q * static_cast<double>(l.size() - 1))];
    };
    std::printf(
        "  \"%s\": {\"plays\": %zu, \"heard_whole\": %d, \"latency_ms\": {\"min\": %.3f, "
        "\"median\": %.3f, \"p99\": %.3f, \"max\": %.3f}, \"idle_cpu_percent\": %.3f}%s\n",
        name, l.size(), run.whole, at(0), at(0.5), at(0.99), l.empty() ? 0.0 : l.back(),
        run.idleCpuPercent, last ? "" : ",");
}

}  // namespace

int main(int argc, char** argv) {
    const int plays = argc > 1 ? std::atoi(argv[1]) : 200;
    if (SDL_Init(0) != 0) return 1;
    Run game = GameDevice(plays);
    Run bare = BareDevice(plays);
    if (game.latencyMs.empty() || bare.latencyMs.empty()) {
        std::fprintf(stderr, "audio_latency: no audio device: %s\n", SDL_GetError());
        return 1;
    }
    std::printf("{\n  \"driver\": \"%s\",\n", game.driver.c_str());
    Print("game", game, false);
    Print("bare", bare, true);
    std::printf("}\n");
    SDL_Quit();
    return 0;
}
