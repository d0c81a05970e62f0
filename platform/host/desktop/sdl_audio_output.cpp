#include "platform/host/desktop/sdl_audio_output.h"

#include <SDL.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>

namespace host {

namespace {
// 512 frames is 11.6 ms a period: even with SDL's double buffering a sound reaches the
// loudspeaker within 25 ms of Play. Mixing 13 voices for one period costs microseconds; waking
// the audio thread costs more, and half the periods of 256 frames take 0.4 % of a core off
// the game in a virtual machine.
constexpr Uint16 kPeriodFrames = 512;
// After a rest the sound server's stream has run dry, and a server may drop the start of what
// comes next (PulseAudio drops up to 3 ms). The first period after a rest begins with this
// much silence, so that what is dropped is silence: 5.8 ms, the wait for the next period that
// a device that never rests has on average.
constexpr std::size_t kLeadInFrames = 256;

// ALSA writes each step of a failed open to standard error ("ALSA lib ..." lines, eight where
// there is no sound card); the game says itself what failed. Its library is loaded by SDL's
// ALSA driver only, and only then is it asked to keep quiet.
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsa() {
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!driver || SDL_strcmp(driver, "alsa") != 0) return;
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler")))
        set(IgnoreAlsaError);
    dlclose(alsa);
}

std::nullptr_t NoDevice() {
    std::fprintf(stderr,
                 "vostrel: no sound device (%s); SDL_AUDIODRIVER=dummy plays the game silently\n",
                 SDL_GetError());
    return nullptr;
}

}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoDevice();
    QuietAlsa();
    std::unique_ptr<SdlAudioOutput> out(new SdlAudioOutput());
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(ds::kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = static_cast<Uint8>(ds::kMixChannels);
    want.samples = kPeriodFrames;
    want.callback = &SdlAudioOutput::Callback;
    want.userdata = out.get();
    SDL_AudioSpec have{};
    out->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (out->device_ == 0) {
        NoDevice();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    return out;
}

SdlAudioOutput::~SdlAudioOutput() {
    Stop();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SdlAudioOutput::Start(Pull pull) {
    // The callback does not run while paused, so pull_ can be set without SDL's lock.
    pull_ = std::move(pull);
    SDL_PauseAudioDevice(device_, 0);
}

void SdlAudioOutput::Stop() {
    if (device_ != 0) {
        {
            // A resting callback holds SDL's lock, which closing takes.
            std::lock_guard lock(mutex_);
            closing_ = true;
        }
        wake_.notify_one();
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    pull_ = nullptr;
}

void SdlAudioOutput::Wake() {
    bool rested = false;
    {
        std::lock_guard lock(mutex_);
        ++wakes_;
        rested = resting_;
        resting_ = false;
    }
    if (rested) wake_.notify_one();
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    std::size_t frames = static_cast<std::size_t>(length) / (2 * ds::kMixChannels);
    std::uint64_t wakes = 0;
    bool rested = false;
    {
        // SDL pauses nothing by itself: paused, its thread still wakes every period.
        std::unique_lock lock(out->mutex_);
        rested = out->resting_;
        out->wake_.wait(lock, [out] { return !out->resting_ || out->closing_; });
        if (out->closing_ || !out->pull_) {
            SDL_memset(stream, 0, static_cast<std::size_t>(length));
            return;
        }
        wakes = out->wakes_;
    }
    auto* samples = reinterpret_cast<std::int16_t*>(stream);
    const std::size_t lead = rested ? std::min(frames, kLeadInFrames) : 0;
    SDL_memset(samples, 0, lead * ds::kMixChannels * sizeof *samples);
    if (!out->pull_(samples + lead * ds::kMixChannels, frames - lead)) {
        std::lock_guard lock(out->mutex_);
        if (out->wakes_ == wakes) out->resting_ = true;
    }
}

ds::DeviceConfig SdlAudioDevice() {
    ds::DeviceConfig c;
    c.makeOutput = []() -> std::unique_ptr<ds::AudioOutput> { return SdlAudioOutput::Open(); };
    return c;
}

}  // namespace host
