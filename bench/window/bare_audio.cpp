// The yardstick for the game's sound thread: a bare SDL audio device with the game's output
// format and period whose callback only writes silence, open until the program is ended.
//   bare_audio
#include <SDL.h>

#include <csignal>
#include <cstring>

namespace {
volatile std::sig_atomic_t stop = 0;
void Stop(int) { stop = 1; }
void Silence(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));
}
}  // namespace

int main(int, char**) {
    std::signal(SIGTERM, Stop);
    if (SDL_Init(SDL_INIT_AUDIO) != 0) return 1;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Silence;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) return 1;
    SDL_PauseAudioDevice(device, 0);
    while (!stop) SDL_Delay(100);
    SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}
