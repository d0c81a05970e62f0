#include "platform/host/sdl_audio_output.h"

#include <SDL.h>

namespace host {

namespace {
// 512 frames is 11.6 ms a period: even with SDL's double buffering a sound reaches the
// loudspeaker within 25 ms of Play. Mixing 13 voices for one period costs microseconds; waking
// the audio thread costs more, and half the periods of 256 frames take 0.4 % of a core off
// the game in a virtual machine.
constexpr Uint16 kPeriodFrames = 512;
}  // namespace

std::unique_ptr<SdlAudioOutput> SdlAudioOutput::Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return nullptr;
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
        SDL_CloseAudioDevice(device_);
        device_ = 0;
    }
    pull_ = nullptr;
}

void SdlAudioOutput::Callback(void* self, std::uint8_t* stream, int length) {
    auto* out = static_cast<SdlAudioOutput*>(self);
    std::size_t frames = static_cast<std::size_t>(length) / (2 * ds::kMixChannels);
    if (out->pull_) {
        out->pull_(reinterpret_cast<std::int16_t*>(stream), frames);
    } else {
        SDL_memset(stream, 0, static_cast<std::size_t>(length));
    }
}

ds::DeviceConfig SdlAudioDevice() {
    ds::DeviceConfig c;
    c.makeOutput = []() -> std::unique_ptr<ds::AudioOutput> { return SdlAudioOutput::Open(); };
    return c;
}

}  // namespace host
