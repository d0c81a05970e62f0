#include "platform/host/desktop/sdl_host.h"

#include <SDL.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/host/desktop/sdl_keys.h"
#include "platform/host/desktop/x11_event_wait.h"
#include "platform/host/desktop/x11_frame_out.h"
#include "platform/host/desktop/x11_keys.h"
#include "platform/host/desktop/x11_wm.h"
#include "platform/host/whole_scale.h"
#include "platform/rtl/exception.h"

namespace host {

namespace {

[[noreturn]] void FailSdl(const std::string& what) {
    throw rtl::Exception(what + ": " + SDL_GetError());
}

int CursorIndex(CursorShape shape) { return static_cast<int>(shape); }

SDL_SystemCursor SystemCursor(CursorShape shape) {
    switch (shape) {
        case CursorShape::Crosshair:
            return SDL_SYSTEM_CURSOR_CROSSHAIR;
        case CursorShape::IBeam:
            return SDL_SYSTEM_CURSOR_IBEAM;
        default:
            return SDL_SYSTEM_CURSOR_ARROW;
    }
}

// The last part of a wait for a tick, slept to the microsecond instead of SDL's milliseconds.
constexpr std::uint64_t kFinishUs = 2000;
// Waiting on X directly, SDL still reads X and keeps itself up (a focus change it holds back,
// the screen saver it keeps off) this often on a wake that comes anyway, and the loop
// never sleeps longer than the second figure without it.
constexpr std::uint64_t kPumpUs = 100000;
constexpr std::uint64_t kLongestSleepUs = 250000;

// SDL falls back to drivers that show nothing when no real display opens; then the game
// would run unseen. Why the real ones failed, as far as the environment tells.
void RefuseInvisibleDisplay() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (!driver || (asked && *asked) ||
        (SDL_strcmp(driver, "offscreen") != 0 && SDL_strcmp(driver, "dummy") != 0))
        return;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string reason;
    if ((!x || !*x) && (!wayland || !*wayland)) {
        reason = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    } else {
        if (x && *x) reason = std::string("no X server answers at DISPLAY=") + x;
        if (wayland && *wayland)
            reason += (reason.empty() ? "" : ", ") +
                      std::string("no Wayland compositor at WAYLAND_DISPLAY=") + wayland;
    }
    throw rtl::Exception("Cannot open the display: " + reason);
}

// Without XDG_RUNTIME_DIR a Wayland client finds no compositor unless WAYLAND_DISPLAY is a
// full path, and the Wayland library then says so on standard error, after the X display
// has already failed or before it is tried. SDL is asked for its other drivers only.
void LeaveOutWaylandWhereItCannotConnect() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((runtime && *runtime) || (wayland && *wayland == '/')) return;
    std::string drivers;
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* name = SDL_GetVideoDriver(i);
        if (SDL_strcmp(name, "wayland") == 0) continue;
        if (!drivers.empty()) drivers += ',';
        drivers += name;
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
}

int ScaleFor(int requested) {
    if (requested > 0) return requested;
    SDL_Rect screen{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(0, &screen) != 0) return 1;
    return WholeScaleFor({screen.w, screen.h});
}

}  // namespace

SdlHost::SdlHost(int scale) : start_(std::chrono::steady_clock::now()), requestedScale_(scale) {
    // A click that activates the window is also a click: the first shot at the sky counts.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    LeaveOutWaylandWhereItCannotConnect();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        FailSdl("Cannot open the display");
    RefuseInvisibleDisplay();
    SetScale(ScaleFor(scale));
    // The frame reaches the window as the changed rectangles of a shared-memory image. SDL
    // would otherwise draw the whole window through OpenGL on every frame, which costs
    // a hundred times more where OpenGL runs on the processor (a bare X server, a VM).
    if (const char* driver = SDL_GetCurrentVideoDriver(); driver && SDL_strcmp(driver, "x11") == 0)
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // SDL starts with text input on; it belongs only to a focused edit box.
    SDL_StopTextInput();
    WatchXKeyPresses();
    if (const char* trace = std::getenv("VOSTREL_TRACE_FIRST_FRAME"); trace && *trace)
        traceFirstFrame_ = traceFrames_ = true;
}

SdlHost::~SdlHost() {
    if (traceFrames_)
        std::fprintf(stderr,
                     "vostrel: %llu frames shown in %.3f s, %llu rectangles of %llu pixels\n",
                     static_cast<unsigned long long>(frames_), static_cast<double>(NowUs()) / 1e6,
                     static_cast<unsigned long long>(rectsShown_),
                     static_cast<unsigned long long>(pixelsShown_));
    xout_.reset();  // before the connection closes
    for (SDL_Cursor*& c : cursors_)
        if (c) SDL_FreeCursor(c);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint64_t SdlHost::NowUs() {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start_)
                                          .count());
}

std::uint64_t SdlHost::NowMs() { return NowUs() / 1000; }

std::optional<Event> SdlHost::WaitEvent(std::optional<std::uint64_t> deadlineMs) {
    if (window_ && mapPending_) MapWindow();
    if (!x_ || textInput_) return WaitSdlEvent(deadlineMs);
    SDL_Event e;
    const bool timed = deadlineMs && *deadlineMs <= UINT64_MAX / 1000;
    const std::uint64_t due = timed ? *deadlineMs * 1000 : 0;
    for (bool pumped = false;;) {
        // What SDL holds already; SDL reads X only once the wait below saw X send something.
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
            if (std::optional<Event> event = Translate(e)) return event;
            continue;
        }
        const std::uint64_t now = NowUs();
        // SDL's upkeep on a wake that comes anyway, for a tick or for input.
        if (!pumped && now - pumpedUs_ >= kPumpUs) {
            Pump();
            pumped = true;
            continue;
        }
        if (timed && now >= due) {
            // Input already sent came before an overdue tick: ticks are the last thing the
            // loop attends to.
            if (!x_->Wait(start_)) return std::nullopt;
            Pump();
            pumped = true;
            continue;
        }
        // No tick for a long while: SDL is kept up all the same.
        const std::uint64_t upkeep = pumpedUs_ + kLongestSleepUs;
        const std::uint64_t until = timed ? std::min(due, upkeep) : upkeep;
        // Woken by X or a signal (SDL turns SIGTERM into a quit): SDL reads it at once. Slept
        // to the tick: nothing came meanwhile.
        if (x_->Wait(start_ + std::chrono::microseconds(until))) {
            Pump();
            pumped = true;
        } else if (timed && until == due) {
            return std::nullopt;
        } else {
            pumped = false;
        }
    }
}

void SdlHost::Pump() {
    SDL_PumpEvents();
    pumpedUs_ = NowUs();
}

std::optional<Event> SdlHost::Translate(const SDL_Event& e) {
    if (std::optional<std::string> text = XKeyPressText(e)) {
        xKeyText_ = std::move(text);
        return std::nullopt;
    }
    std::optional<std::string> keyText = std::exchange(xKeyText_, std::nullopt);
    std::optional<Event> event = TranslateSdlEvent(e);
    if (!event) return event;
    if (keyText && event->type == Event::Type::KeyDown) event->text = std::move(*keyText);
    if (event->type == Event::Type::Expose || event->type == Event::Type::Resize)
        wholeFrame_ = true;
    if (event->type == Event::Type::Resize) {
        // Whatever size the window is given, the form gets it divided by the largest whole
        // factor that still shows the whole game screen.
        if (requestedScale_ == 0) SetScale(WholeScaleFor({event->x, event->y}));
        handed_ = FormSizeFor({event->x, event->y});
        event->x = handed_.w;
        event->y = handed_.h;
        return event;
    }
    // Positions reach the form in frame pixels.
    const bool point = event->type == Event::Type::MouseDown ||
                       event->type == Event::Type::MouseUp || event->type == Event::Type::MouseMove;
    if (point && composedShown_) {
        event->x = static_cast<int>(std::floor((event->x - composedX_) / composedFx_));
        event->y = static_cast<int>(std::floor((event->y - composedY_) / composedFy_));
    } else {
        event->x /= scale_;
        event->y /= scale_;
    }
    return event;
}

ui::Size SdlHost::FormSizeFor(const ui::Size& window) const {
    const ui::Size form{window.w / scale_, window.h / scale_};
    if (shortArea_ && (form.w < kLeastForm.w || form.h < kLeastForm.h))
        return FormScaledDownInto(form);
    return form;
}

std::optional<ui::Size> SdlHost::FormSizeOfWindow() {
    if (!window_) return std::nullopt;
    ui::Size shown;
    SDL_GetWindowSize(window_, &shown.w, &shown.h);
    if (requestedScale_ == 0) SetScale(WholeScaleFor(shown));
    handed_ = FormSizeFor(shown);
    wholeFrame_ = true;
    return handed_;
}

std::optional<Event> SdlHost::WaitSdlEvent(std::optional<std::uint64_t> deadlineMs) {
    SDL_Event e;
    for (;;) {
        if (!deadlineMs || *deadlineMs > UINT64_MAX / 1000) {
            if (SDL_WaitEvent(&e) != 1) FailSdl("Cannot wait for events");
        } else {
            const std::uint64_t now = NowUs();
            const std::uint64_t due = *deadlineMs * 1000;
            if (now >= due) {
                // Input already queued comes before an overdue tick: ticks are the last thing
                // the loop attends to.
                if (SDL_PollEvent(&e) != 1) return std::nullopt;
            } else if (due - now > kFinishUs) {
                // SDL waits in whole milliseconds: it wakes us for input or a little before the
                // tick, and the rest of the wait is finished below to the microsecond.
                const std::uint64_t timeout = (due - now - kFinishUs / 2) / 1000;
                if (SDL_WaitEventTimeout(
                        &e, static_cast<int>(std::min<std::uint64_t>(timeout, INT_MAX))) != 1)
                    continue;
            } else {
                if (SDL_PollEvent(&e) != 1) {
                    // What comes during this last stretch is taken after the tick.
                    std::this_thread::sleep_until(start_ + std::chrono::microseconds(due));
                    return std::nullopt;
                }
            }
        }
        if (std::optional<Event> event = Translate(e)) return event;
    }
}

void SdlHost::ShowWindow(const std::string& title, const ui::Size& size, const rtl::Bitmap* icon) {
    if (!window_) {
        // Resizable, so that the size hints let a window manager maximize it; it is mapped
        // with its first frame, by then where it belongs.
        window_ = SDL_CreateWindow(
            title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, size.w * scale_,
            size.h * scale_, SDL_WINDOW_BORDERLESS | SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
        if (!window_) FailSdl("Cannot create the window");
        mapPending_ = true;
        shownSize_ = size;
    } else {
        SDL_SetWindowTitle(window_, title.c_str());
        SDL_SetWindowSize(window_, size.w * scale_, size.h * scale_);
        if (!mapPending_ && !ActivateOnX(window_)) SDL_RaiseWindow(window_);
    }
    handed_ = size;
    if (icon && icon->width > 0 && icon->height > 0) {
        std::vector<std::uint32_t> argb(icon->pixels.begin(), icon->pixels.end());
        for (std::uint32_t& p : argb) p |= 0xFF000000;
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(
            argb.data(), icon->width, icon->height, 32, icon->width * 4, SDL_PIXELFORMAT_ARGB8888);
        if (s) {
            SDL_SetWindowIcon(window_, s);
            SDL_FreeSurface(s);
        }
    }
    wholeFrame_ = true;
    if (!x_ && SDL_strcmp(SDL_GetCurrentVideoDriver(), "x11") == 0) {
        x_ = XEventWait::For(window_);
        // VOSTREL_SDL_SURFACE=1 draws through SDL's window surface here too, as on a display
        // without a 32-bit visual (and VOSTREL_X_SHM=0 without shared memory, as on a remote
        // display): the tests run those paths with them.
        const char* surface = std::getenv("VOSTREL_SDL_SURFACE");
        if (!surface || std::strcmp(surface, "1") != 0) xout_ = XFrameOut::For(window_);
#if defined(__linux__)
        // The loop sleeps to each tick on the X connection. Linux lets a sleep end up to 50
        // us late by default so that wake-ups can be merged; the ticks want theirs on time.
        if (x_) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    }
}

void SdlHost::MapWindow() {
    mapPending_ = false;
    SDL_ShowWindow(window_);  // returns once X has mapped it
    if (!ActivateOnX(window_)) SDL_RaiseWindow(window_);
    if (!maximizeTo_ || !x_) return;
    // A window manager that will not maximize it says so by the time it is mapped: the
    // window then covers the work area by itself.
    const ui::Rect area = *maximizeTo_;
    maximizeTo_.reset();
    if (!MaximizedOnX(window_)) {
        if (traceFrames_)
            std::fprintf(stderr, "vostrel: the window manager did not maximize the window\n");
        MoveAndSizeOnX(window_, area);
    }
}

ui::Rect SdlHost::WorkArea() {
    if (std::optional<ui::Rect> area = WorkAreaOnX(window_)) return *area;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : 0;
    if (display < 0) display = 0;
    SDL_Rect full{0, 0, 0, 0};
    if (SDL_GetDisplayBounds(display, &full) != 0) FailSdl("Cannot read the display's size");
    SDL_Rect usable = full;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0)
        usable = full;
    return {usable.x, usable.y, usable.w, usable.h};
}

void SdlHost::SetScale(int scale) {
    scale_ = scale;
    // A second press is a double click only within 2 form pixels of the first; SDL's wider
    // default would swallow quick clicks at nearby points.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, std::to_string(2 * scale_).c_str());
}

ui::Size SdlHost::Maximize() {
    if (!window_) throw rtl::Exception("The window is not shown");
    const ui::Rect area = WorkArea();
    if (requestedScale_ == 0) SetScale(WholeScaleFor({area.w, area.h}));
    shortArea_ = area.w < kLeastForm.w || area.h < kLeastForm.h;
    wholeFrame_ = true;
    // Nothing waits for a window manager's answer: the frame is drawn at once at the size
    // the window is going to have, and a manager that chooses another sends that size.
    if (mapPending_ && CanBeMaximizedByWindowManager(window_)) {
        // Opened maximized over this monitor; restored, it holds the whole game screen at this
        // scale where the work area has room for that, wherever the manager places it. A
        // manager that will not maximize it is found out once it has mapped it.
        const ui::Size restored = RestoredWindowIn({area.w, area.h}, scale_);
        if (!SizeForManagerToPlaceOnX(window_, restored))
            SDL_SetWindowSize(window_, restored.w, restored.h);
        maximizeTo_ = area;
        SDL_MaximizeWindow(window_);
    } else {
        // Shown already, or no manager to ask: the window covers the work area itself too,
        // and says it is maximized.
        if (traceFrames_ && mapPending_)
            std::fprintf(stderr, "vostrel: no window manager to maximize the window\n");
        SDL_MaximizeWindow(window_);
        if (!MoveAndSizeOnX(window_, area)) {
            SDL_SetWindowPosition(window_, area.x, area.y);
            SDL_SetWindowSize(window_, area.w, area.h);
        }
    }
    handed_ = FormSizeFor({area.w, area.h});
    return handed_;
}

void SdlHost::Present(std::span<const std::uint32_t> pixels, const ui::Size& size,
                      std::span<const ui::Rect> dirty) {
    if (!window_ || size.w <= 0 || size.h <= 0) return;
    if (mapPending_) MapWindow();
    if (pixels.size() < static_cast<std::size_t>(size.w) * static_cast<std::size_t>(size.h))
        throw rtl::Exception("The frame is smaller than its size");
    SDL_Surface* surface = nullptr;
    ui::Size shown;  // the window's pixels
    if (xout_) {
        SDL_GetWindowSize(window_, &shown.w, &shown.h);
    } else {
        surface = SDL_GetWindowSurface(window_);
        if (!surface) FailSdl("Cannot draw in the window");
        shown = {surface->w, surface->h};
    }
    // A new surface (after a resize) starts with nothing in it.
    const bool whole = wholeFrame_ || surface != surface_ || shown.w != surfaceSize_.w ||
                       shown.h != surfaceSize_.h || size.w != frameSize_.w ||
                       size.h != frameSize_.h;
    surface_ = surface;
    surfaceSize_ = shown;
    frameSize_ = size;
    wholeFrame_ = false;

    const int s = scale_;
    // Laid out for another window, or larger than a small work area's window: composed.
    const bool laidOut = size.w == handed_.w && size.h == handed_.h;
    composedShown_ = !laidOut || (shortArea_ && (size.w != shown.w / s || size.h != shown.h / s));
    if (composedShown_) {
        std::vector<SDL_Rect>& rects = rects_;
        rects.clear();
        if (whole) {
            rects.push_back({0, 0, size.w, size.h});
        } else {
            for (const ui::Rect& d : dirty) {
                const int x0 = std::max(d.x, 0), y0 = std::max(d.y, 0);
                const int x1 = std::min(d.x + d.w, size.w), y1 = std::min(d.y + d.h, size.h);
                if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
            }
        }
        if (rects.empty() || shown.w <= 0 || shown.h <= 0) return;
        PresentComposed(surface, pixels.data(), size, shown, rects, whole);
        CountFrame();
        return;
    }
    const int w = std::min(size.w, shown.w / s), h = std::min(size.h, shown.h / s);
    std::vector<SDL_Rect>& rects = rects_;  // in frame pixels
    rects.clear();
    if (whole) {
        rects.push_back({0, 0, w, h});
    } else {
        for (const ui::Rect& d : dirty) {
            const int x0 = std::max(d.x, 0), y0 = std::max(d.y, 0);
            const int x1 = std::min(d.x + d.w, w), y1 = std::min(d.y + d.h, h);
            if (x1 > x0 && y1 > y0) rects.push_back({x0, y0, x1 - x0, y1 - y0});
        }
    }
    if (rects.empty() || w <= 0 || h <= 0) return;
    if (traceFrames_) {
        // For the benchmark's shells: as many rectangles of as many pixels as the game shows.
        rectsShown_ += rects.size();
        for (const SDL_Rect& r : rects) pixelsShown_ += static_cast<std::uint64_t>(r.w) * r.h;
    }
    if (xout_) {
        PresentOnX(pixels.data(), size, {w, h}, rects, whole);
    } else {
        PresentOnSurface(surface, pixels.data(), size, rects, whole);
    }
    CountFrame();
}

void SdlHost::CountFrame() {
    ++frames_;
    if (traceFirstFrame_) {
        // Wall-clock seconds too, so that a launcher can count from before the exec.
        traceFirstFrame_ = false;
        timespec wall{};
        clock_gettime(CLOCK_REALTIME, &wall);
        std::fprintf(stderr, "vostrel: first frame %.3f ms after the host started, at %lld.%06ld\n",
                     static_cast<double>(NowUs()) / 1000.0, static_cast<long long>(wall.tv_sec),
                     wall.tv_nsec / 1000);
    }
}

namespace {

// Each pixel of the s x s squares of one row of n frame pixels, in the frame's own format.
template <int S>
void WidenRow(const std::uint32_t* src, int n, std::uint32_t* to) {
    for (int x = 0; x < n; ++x, to += S)
        for (int k = 0; k < S; ++k) to[k] = src[x];
}

void WidenRow(const std::uint32_t* src, int n, int s, std::uint32_t* to) {
    switch (s) {
        case 2:
            return WidenRow<2>(src, n, to);
        case 3:
            return WidenRow<3>(src, n, to);
        case 4:
            return WidenRow<4>(src, n, to);
        default:
            for (int x = 0; x < n; ++x, to += s) std::fill_n(to, s, src[x]);
    }
}

// Copies the frame pixels of r (frame pixels, rows of `stride`) to dst, the destination's top
// left corner, each pixel as an s x s square; the destination's pixels are `format`.
void CopyScaled(const std::uint32_t* frame, int stride, const SDL_Rect& r, int s, std::uint8_t* dst,
                int pitch, Uint32 format, int bpp, std::vector<std::uint8_t>& row) {
    const std::uint32_t* src = frame + static_cast<std::size_t>(r.y) * stride + r.x;
    dst += static_cast<std::size_t>(r.y) * s * pitch + static_cast<std::size_t>(r.x) * s * bpp;
    if (s == 1) {
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, stride * 4, format, dst, pitch);
        return;
    }
    // Nearest neighbour, row by row. In the frame's own format (the enlarged frame for X) the
    // squares are made straight from the frame; a big screen enlarges every changed pixel of
    // every frame.
    const bool same = format == SDL_PIXELFORMAT_RGB888 && bpp == 4;
    if (!same) row.resize(static_cast<std::size_t>(r.w) * bpp);
    const std::size_t wide = static_cast<std::size_t>(r.w) * s * bpp;
    for (int y = 0; y < r.h; ++y, src += stride) {
        std::uint8_t* line = dst + static_cast<std::size_t>(y) * s * pitch;
        if (same) {
            WidenRow(src, r.w, s, reinterpret_cast<std::uint32_t*>(line));
        } else {
            SDL_ConvertPixels(r.w, 1, SDL_PIXELFORMAT_RGB888, src, r.w * 4, format, row.data(),
                              r.w * bpp);
            for (int x = 0; x < r.w; ++x) {
                const std::uint8_t* from = row.data() + static_cast<std::size_t>(x) * bpp;
                std::uint8_t* to = line + static_cast<std::size_t>(x) * s * bpp;
                for (int k = 0; k < s; ++k) std::memcpy(to + k * bpp, from, bpp);
            }
        }
        for (int k = 1; k < s; ++k)
            std::memcpy(line + static_cast<std::size_t>(k) * pitch, line, wide);
    }
}

}  // namespace

// Each window pixel of a frame scaled down is the average of the frame pixels under it, by
// how much of it each covers: for each window column (row), the frame columns (rows) it takes.
void SdlHost::Taps::For(int n, int m) {
    first.assign(static_cast<std::size_t>(m), 0);
    count.assign(static_cast<std::size_t>(m), 0);
    at.assign(static_cast<std::size_t>(m), 0);
    weight.clear();
    const double step = static_cast<double>(n) / m;  // frame pixels per window pixel
    for (int i = 0; i < m; ++i) {
        const double a = i * step, b = std::min((i + 1) * step, static_cast<double>(n));
        const int from = static_cast<int>(a);
        const int last = std::min(n - 1, static_cast<int>(std::ceil(b)) - 1);
        first[i] = from;
        count[i] = last - from + 1;
        at[i] = static_cast<int>(weight.size());
        for (int k = from; k <= last; ++k)
            weight.push_back(static_cast<float>(
                (std::min(b, k + 1.0) - std::max(a, static_cast<double>(k))) / (b - a)));
    }
}

ui::Rect SdlHost::ScaleDown(const std::uint32_t* pixels, const ui::Size& size, const SDL_Rect& r,
                            std::uint32_t* to, int stride, const ui::Size& drawn) {
    // The window pixels that any pixel of r reaches.
    const int x0 = std::max(0, static_cast<int>(r.x * composedFx_) - 1);
    const int y0 = std::max(0, static_cast<int>(r.y * composedFy_) - 1);
    const int x1 = std::min(drawn.w, static_cast<int>(std::ceil((r.x + r.w) * composedFx_)) + 1);
    const int y1 = std::min(drawn.h, static_cast<int>(std::ceil((r.y + r.h) * composedFy_)) + 1);
    auto channel = [](float v) {
        return static_cast<std::uint32_t>(std::clamp(v + 0.5f, 0.0f, 255.0f));
    };
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* line = to + static_cast<std::size_t>(y) * stride;
        for (int x = x0; x < x1; ++x) {
            float red = 0, green = 0, blue = 0;
            for (int j = 0; j < tapsY_.count[y]; ++j) {
                const std::uint32_t* src = pixels +
                                           static_cast<std::size_t>(tapsY_.first[y] + j) * size.w +
                                           tapsX_.first[x];
                const float wy = tapsY_.weight[tapsY_.at[y] + j];
                for (int i = 0; i < tapsX_.count[x]; ++i) {
                    const float w = wy * tapsX_.weight[tapsX_.at[x] + i];
                    red += w * static_cast<float>((src[i] >> 16) & 0xFF);
                    green += w * static_cast<float>((src[i] >> 8) & 0xFF);
                    blue += w * static_cast<float>(src[i] & 0xFF);
                }
            }
            line[x] = channel(red) << 16 | channel(green) << 8 | channel(blue);
        }
    }
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void SdlHost::PresentComposed(SDL_Surface* surface, const std::uint32_t* pixels,
                              const ui::Size& size, const ui::Size& shown,
                              const std::vector<SDL_Rect>& rects, bool whole) {
    if (composedSize_.w != shown.w || composedSize_.h != shown.h) {
        composed_.assign(static_cast<std::size_t>(shown.w) * shown.h, 0);
        composedSize_ = shown;
        whole = true;
    }
    // Enlarged by a whole factor where one fits, up to the scale; else scaled down to fit.
    const int wholeFactor = std::min({scale_, shown.w / size.w, shown.h / size.h});
    ui::Size drawn{size.w * wholeFactor, size.h * wholeFactor};
    if (wholeFactor < 1) {
        const double f =
            std::min(static_cast<double>(shown.w) / size.w, static_cast<double>(shown.h) / size.h);
        drawn = {std::clamp(static_cast<int>(std::lround(size.w * f)), 1, shown.w),
                 std::clamp(static_cast<int>(std::lround(size.h * f)), 1, shown.h)};
        if (tapsFrom_.w != size.w || tapsFrom_.h != size.h || tapsTo_.w != drawn.w ||
            tapsTo_.h != drawn.h) {
            tapsX_.For(size.w, drawn.w);
            tapsY_.For(size.h, drawn.h);
            tapsFrom_ = size;
            tapsTo_ = drawn;
        }
    }
    const int ox = (shown.w - drawn.w) / 2, oy = (shown.h - drawn.h) / 2;
    composedX_ = ox;
    composedY_ = oy;
    composedFx_ = static_cast<double>(drawn.w) / size.w;
    composedFy_ = static_cast<double>(drawn.h) / size.h;
    std::uint32_t* at = composed_.data() + static_cast<std::size_t>(oy) * shown.w + ox;
    std::vector<ui::Rect>& out = windowRects_;
    out.clear();
    const SDL_Rect all{0, 0, size.w, size.h};
    if (whole) {
        // Every pixel of the window: the black around the frame too.
        std::fill(composed_.begin(), composed_.end(), 0);
        out.push_back({0, 0, shown.w, shown.h});
    }
    std::vector<std::uint8_t> row;
    for (const SDL_Rect& r : whole ? std::span(&all, 1) : std::span(rects)) {
        ui::Rect done{r.x * wholeFactor, r.y * wholeFactor, r.w * wholeFactor, r.h * wholeFactor};
        if (wholeFactor >= 1) {
            CopyScaled(pixels, size.w, r, wholeFactor, reinterpret_cast<std::uint8_t*>(at),
                       shown.w * 4, SDL_PIXELFORMAT_RGB888, 4, row);
        } else {
            done = ScaleDown(pixels, size, r, at, shown.w, drawn);
        }
        if (!whole && !done.Empty()) out.push_back({ox + done.x, oy + done.y, done.w, done.h});
    }
    if (xout_) {
        xout_->Put(composed_.data(), shown.w, shown.h, out, {});
        x_->Flush();
        return;
    }
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<SDL_Rect> sent;
    for (const ui::Rect& r : out) {
        const std::uint32_t* src = composed_.data() + static_cast<std::size_t>(r.y) * shown.w + r.x;
        std::uint8_t* dst = static_cast<std::uint8_t*>(surface->pixels) +
                            static_cast<std::size_t>(r.y) * surface->pitch +
                            static_cast<std::size_t>(r.x) * surface->format->BytesPerPixel;
        SDL_ConvertPixels(r.w, r.h, SDL_PIXELFORMAT_RGB888, src, shown.w * 4,
                          surface->format->format, dst, surface->pitch);
        sent.push_back({r.x, r.y, r.w, r.h});
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (SDL_UpdateWindowSurfaceRects(window_, sent.data(), static_cast<int>(sent.size())) != 0)
        FailSdl("Cannot show the frame");
}

void SdlHost::PresentOnSurface(SDL_Surface* surface, const std::uint32_t* pixels,
                               const ui::Size& size, std::vector<SDL_Rect>& rects, bool whole) {
    const int s = scale_;
    // Black only where the frame does not reach; the frame covers the rest.
    if (whole && (size.w * s < surface->w || size.h * s < surface->h))
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
    std::vector<std::uint8_t> row;
    for (SDL_Rect& r : rects) {
        CopyScaled(pixels, size.w, r, s, static_cast<std::uint8_t*>(surface->pixels),
                   surface->pitch, surface->format->format, surface->format->BytesPerPixel, row);
        r = {r.x * s, r.y * s, r.w * s, r.h * s};
    }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (whole) {
        if (SDL_UpdateWindowSurface(window_) != 0) FailSdl("Cannot show the frame");
    } else if (SDL_UpdateWindowSurfaceRects(window_, rects.data(),
                                            static_cast<int>(rects.size())) != 0) {
        FailSdl("Cannot show the frame");
    }
}

void SdlHost::PresentOnX(const std::uint32_t* pixels, const ui::Size& size, const ui::Size& drawn,
                         const std::vector<SDL_Rect>& rects, bool whole) {
    const int s = scale_;
    std::vector<ui::Rect>& out = windowRects_;
    std::vector<ui::Rect> black;
    out.clear();
    for (const SDL_Rect& r : rects) out.push_back({r.x * s, r.y * s, r.w * s, r.h * s});
    if (whole) {
        // Black only where the frame does not reach.
        if (drawn.w * s < surfaceSize_.w)
            black.push_back({drawn.w * s, 0, surfaceSize_.w - drawn.w * s, surfaceSize_.h});
        if (drawn.h * s < surfaceSize_.h)
            black.push_back({0, drawn.h * s, drawn.w * s, surfaceSize_.h - drawn.h * s});
    }
    const ui::Size big{drawn.w * s, drawn.h * s};
    std::vector<std::uint8_t> row;
    // Enlarged, the window's pixels are drawn where the server reads them; new memory is
    // filled whole first. At scale 1 a frame's rectangles are a few kB, a request costs the
    // server's wake-up rather than its bytes, and a copy of the window would only take memory.
    bool fresh = false;
    if (std::uint32_t* shared = s > 1 ? xout_->Shared(big.w, big.h, fresh) : nullptr) {
        const SDL_Rect all{0, 0, drawn.w, drawn.h};
        for (const SDL_Rect& r : fresh ? std::span(&all, 1) : std::span(rects))
            CopyScaled(pixels, size.w, r, s, reinterpret_cast<std::uint8_t*>(shared), big.w * 4,
                       SDL_PIXELFORMAT_RGB888, 4, row);
        if (fresh) out.assign(1, {0, 0, big.w, big.h});
        xout_->Put(shared, big.w, big.h, out, black);
    } else if (s == 1) {
        xout_->Put(pixels, size.w, size.h, out, black);
    } else {
        // Enlarged: the window's pixels are made here first.
        if (scaledSize_.w != big.w || scaledSize_.h != big.h) {
            scaled_.assign(static_cast<std::size_t>(big.w) * big.h, 0);
            scaledSize_ = big;
        }
        for (const SDL_Rect& r : rects)
            CopyScaled(pixels, size.w, r, s, reinterpret_cast<std::uint8_t*>(scaled_.data()),
                       big.w * 4, SDL_PIXELFORMAT_RGB888, 4, row);
        xout_->Put(scaled_.data(), big.w, big.h, out, black);
    }
    x_->Flush();
}

void SdlHost::SetCursor(CursorShape shape) {
    if (cursor_ == shape) return;
    SDL_Cursor*& c = cursors_[CursorIndex(shape)];
    if (!c) c = SDL_CreateSystemCursor(SystemCursor(shape));
    if (c) SDL_SetCursor(c);
    cursor_ = shape;
}

void SdlHost::StartTextInput() {
    SDL_StartTextInput();
    textInput_ = true;
}

void SdlHost::StopTextInput() {
    SDL_StopTextInput();
    textInput_ = false;
}

}  // namespace host
