// The yardsticks for the running game's processor time: a shell that does only what the game
// visibly does, set from the game's own trace, and nothing of the game. The same borderless
// window over the whole screen (maximized under a window manager), the same audio device
// writing silence on its own thread, and as many presents a second of as many rectangles of
// the game's size, through the game's own path: the pixels inside the requests at scale 1,
// rows enlarged into memory shared with the server above it.
//   shell fair WAKES_HZ FRAMES_HZ RECTS PIXELS SCALE [--no-sound]
//   shell lean WAKES_HZ FRAMES_HZ RECTS PIXELS SCALE [--no-sound]
// fair: the loop woken WAKES_HZ times a second (the game's loop's wake-ups) by a timer
//       descriptor re-armed at each wait and polled with the X connection, SDL's events
//       pumped when X sent something and on a wake 100 ms after the last pump.
// lean: woken WAKES_HZ times a second (the ticks' distinct due times), one ppoll a wake with a
//       timeout to the next due time, X read only when its descriptor is readable.
// RECTS rectangles of PIXELS frame pixels each in every present. Runs until SIGTERM.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <poll.h>
#include <sys/ipc.h>
#include <sys/prctl.h>
#include <sys/shm.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

volatile std::sig_atomic_t stop = 0;
void Stop(int) { stop = 1; }
void Silence(void*, Uint8* stream, int length) {
    std::memset(stream, 0, static_cast<size_t>(length));
}

std::int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return std::int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

timespec TimespecOf(std::int64_t ns) {
    return {static_cast<time_t>(ns / 1000000000), ns % 1000000000};
}

// Each pixel of a row of n frame pixels made S wide, as the game enlarges its rows.
template <int S>
void WidenRow(const std::uint32_t* src, int n, std::uint32_t* to) {
    for (int x = 0; x < n; ++x, to += S)
        for (int k = 0; k < S; ++k) to[k] = src[x];
}

void Widen(int s, const std::uint32_t* src, int n, std::uint32_t* to) {
    switch (s) {
        case 2:
            return WidenRow<2>(src, n, to);
        case 3:
            return WidenRow<3>(src, n, to);
        case 4:
            return WidenRow<4>(src, n, to);
        default:
            for (int x = 0; x < n; ++x)
                for (int k = 0; k < s; ++k) to[x * s + k] = src[x];
    }
}

struct Shown {
    Display* display = nullptr;
    Window window = 0;
    GC gc = nullptr;
    int scale = 1, left = 0, top = 0;  // where the form lies in the window
    // The frame is the form's, as the game's: the window divided by the scale.
    int formW = 0, formH = 0;
    std::vector<std::uint32_t> frame;
    XImage* image = nullptr;  // the frame as it is (scale 1) or enlarged into shared memory
    XShmSegmentInfo shm{};
    bool shared = false;
};

void Open(Shown& s, SDL_Window* window, int scale) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) std::exit(1);
    s.display = info.info.x11.display;
    s.window = info.info.x11.window;
    s.gc = XCreateGC(s.display, s.window, 0, nullptr);
    s.scale = scale;
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    s.formW = std::max(w / scale, 64);
    s.formH = std::max(h / scale, 64);
    s.frame.assign(static_cast<size_t>(s.formW) * s.formH, 0);
    Visual* visual = DefaultVisual(s.display, DefaultScreen(s.display));
    const int depth = DefaultDepth(s.display, DefaultScreen(s.display));
    if (scale == 1) {
        s.image = XCreateImage(s.display, visual, depth, ZPixmap, 0,
                               reinterpret_cast<char*>(s.frame.data()), s.formW, s.formH, 32, 0);
        return;
    }
    s.image = XShmCreateImage(s.display, visual, depth, ZPixmap, nullptr, &s.shm, s.formW * scale,
                              s.formH * scale);
    s.shm.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(s.image->bytes_per_line) * s.image->height,
               IPC_CREAT | 0600);
    s.shm.shmaddr = s.image->data = static_cast<char*>(shmat(s.shm.shmid, nullptr, 0));
    s.shm.readOnly = False;
    XShmAttach(s.display, &s.shm);
    XSync(s.display, False);
    shmctl(s.shm.shmid, IPC_RMID, nullptr);
    s.shared = true;
}

// One present: the rectangles painted anew in the frame, then handed to X and flushed.
void Present(Shown& s, int rects, int side, std::uint32_t shade) {
    for (int i = 0; i < rects; ++i) {
        // Spread over the form, a different place each time, as sprites move.
        const int x = static_cast<int>((shade * 37 + i * 211) % (s.formW - side));
        const int y = static_cast<int>((shade * 17 + i * 131) % (s.formH - side));
        for (int r = 0; r < side; ++r)
            std::fill_n(&s.frame[static_cast<size_t>(y + r) * s.formW + x], side,
                        shade * 2654435761u);
        if (!s.shared) {
            XPutImage(s.display, s.window, s.gc, s.image, x, y, s.left + x, s.top + y, side, side);
            continue;
        }
        const int k = s.scale;
        for (int r = 0; r < side; ++r) {
            const std::uint32_t* src = &s.frame[static_cast<size_t>(y + r) * s.formW + x];
            auto* to =
                reinterpret_cast<std::uint32_t*>(s.image->data + static_cast<size_t>((y + r) * k) *
                                                                     s.image->bytes_per_line) +
                x * k;
            Widen(k, src, side, to);
            for (int j = 1; j < k; ++j)
                std::memcpy(reinterpret_cast<char*>(to) + j * s.image->bytes_per_line, to,
                            static_cast<size_t>(side * k) * 4);
        }
        XShmPutImage(s.display, s.window, s.gc, s.image, x * k, y * k, s.left + x * k,
                     s.top + y * k, side * k, side * k, False);
    }
    XFlush(s.display);
}

// What SDL read, taken as the game takes it: one pump, then what it holds.
void Pump() {
    SDL_PumpEvents();
    SDL_Event e;
    while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 7) return 2;
    const bool lean = std::strcmp(argv[1], "lean") == 0;
    const double wakes = std::atof(argv[2]), frames = std::atof(argv[3]);
    const int rects = std::max(1, std::atoi(argv[4]));
    const int side =
        std::clamp(static_cast<int>(std::lround(std::sqrt(std::atof(argv[5])))), 1, 32 * 1024);
    const int scale = std::max(1, std::atoi(argv[6]));
    const bool sound = !(argc > 7 && std::strcmp(argv[7], "--no-sound") == 0);
    if (wakes <= 0 || wakes > 10000) return 2;

    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | (sound ? SDL_INIT_AUDIO : 0)) != 0) return 1;
    std::signal(SIGTERM, Stop);
    SDL_Rect bounds{0, 0, 1024, 768};
    SDL_GetDisplayBounds(0, &bounds);
    SDL_Window* window =
        SDL_CreateWindow("Vostrel shell", 0, 0, bounds.w, bounds.h,
                         SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_MAXIMIZED);
    if (!window) return 1;
    // As the game: SDL's text input belongs only to a focused edit box.
    SDL_StopTextInput();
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
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Shown s;
    Open(s, window, scale);
    const int drawn = std::min({side, s.formW / 2, s.formH / 2});
    const int xfd = ConnectionNumber(s.display);
    const int timer = lean ? -1 : timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);

    const auto step = static_cast<std::int64_t>(1e9 / wakes);
    const auto frameStep = static_cast<std::int64_t>(1e9 / std::max(frames, 0.001));
    std::int64_t due = Now() + step, nextFrame = due, pumped = 0;
    std::uint32_t shade = 1;
    while (!stop) {
        bool readable = false;
        if (lean) {
            // As the game waits: a poll's timeout may end a thousandth of it late.
            const std::int64_t left = std::max<std::int64_t>(0, due - Now());
            const timespec timeout = TimespecOf(left - left / 1001);
            pollfd p{xfd, POLLIN, 0};
            const int r = ppoll(&p, 1, &timeout, nullptr);
            readable = r > 0;
            if (r == 0 && Now() < due) continue;
        } else {
            itimerspec at{};
            at.it_value = TimespecOf(due);
            timerfd_settime(timer, TFD_TIMER_ABSTIME, &at, nullptr);
            pollfd p[2] = {{xfd, POLLIN, 0}, {timer, POLLIN, 0}};
            ppoll(p, 2, nullptr, nullptr);
            readable = p[0].revents != 0;
        }
        const std::int64_t now = Now();
        if (readable || (!lean && now - pumped >= 100000000)) {
            Pump();
            pumped = now;
        }
        if (now < due) continue;
        // The next due time on the beat, none made up for.
        while (due <= now) due += step;
        if (now >= nextFrame) {
            while (nextFrame <= now) nextFrame += frameStep;
            Present(s, rects, drawn, ++shade);
        }
    }
    if (sound) SDL_CloseAudioDevice(device);
    if (s.shared) {
        XShmDetach(s.display, &s.shm);
        shmdt(s.shm.shmaddr);
    }
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
