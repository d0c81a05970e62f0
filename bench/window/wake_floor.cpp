// The floor under the running game's processor time: a bare program that only wakes, as often
// and on as many threads as the game does. Its main thread sleeps to an even beat of LOOP_HZ
// wake-ups a second on the monotonic clock, with the game's timer slack, and a bare SDL audio
// device of the game's format and period writes silence on its own thread (left out with
// --no-sound, for a game whose sound thread rests). It draws nothing and reads no input; it runs
// until it is ended.
//   wake_floor LOOP_HZ [--no-sound]
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#if defined(__linux__)
#include <sys/prctl.h>
#endif

namespace {
volatile std::sig_atomic_t stop = 0;
void Stop(int) { stop = 1; }
void Silence(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));
}
}  // namespace

int main(int argc, char** argv) {
    const double hz = argc > 1 ? std::atof(argv[1]) : 0;
    if (hz <= 0 || hz > 10000) return 2;
    const bool sound = !(argc > 2 && std::strcmp(argv[2], "--no-sound") == 0);
    std::signal(SIGTERM, Stop);
    if (SDL_Init(sound ? SDL_INIT_AUDIO : 0) != 0) return 1;
    SDL_AudioSpec want{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 512;
    want.callback = Silence;
    SDL_AudioSpec have{};
    const SDL_AudioDeviceID device = sound ? SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0) : 0;
    if (sound && device == 0) return 1;
    if (sound) SDL_PauseAudioDevice(device, 0);
#if defined(__linux__)
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    const long step = static_cast<long>(1e9 / hz);
    timespec due{};
    clock_gettime(CLOCK_MONOTONIC, &due);
    while (!stop) {
        due.tv_nsec += step;
        while (due.tv_nsec >= 1000000000L) {
            due.tv_nsec -= 1000000000L;
            ++due.tv_sec;
        }
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr);
    }
    if (sound) SDL_CloseAudioDevice(device);
    SDL_Quit();
    return 0;
}
