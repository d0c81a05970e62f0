#include "platform/host/desktop/sdl_host.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/desktop/sdl_error.h"
#include "platform/host/desktop/sdl_event_wait.h"
#include "platform/host/desktop/sdl_keys.h"
#include "platform/host/desktop/window_parts.h"
#include "platform/host/desktop/x11/keys.h"
#include "platform/host/desktop/x11/wm.h"
#include "platform/host/whole_scale.h"
#include "platform/rtl/exception.h"

namespace host {

namespace {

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

SdlHost::SdlHost(int scale)
    : start_(std::chrono::steady_clock::now()),
      wait_(std::make_unique<SdlEventWait>(start_)),
      requestedScale_(scale) {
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
    frameOut_.reset();  // before the window and its connection close
    for (SDL_Cursor*& c : cursors_)
        if (c) SDL_FreeCursor(c);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

std::uint64_t SdlHost::NowUs() { return UsSince(start_); }

std::uint64_t SdlHost::NowMs() { return NowUs() / 1000; }

std::optional<Event> SdlHost::WaitEvent(std::optional<std::uint64_t> deadlineMs) {
    if (window_ && mapPending_) MapWindow();
    std::optional<std::uint64_t> dueUs;
    if (deadlineMs && *deadlineMs <= UINT64_MAX / 1000) dueUs = *deadlineMs * 1000;
    SDL_Event e;
    while (wait_->Next(e, dueUs))
        if (std::optional<Event> event = Translate(e)) return event;
    return std::nullopt;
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
        composed_.MapBack(event->x, event->y);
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
    if (!frameOut_) {
        WindowParts parts = PartsFor(window_, start_);
        wait_ = std::move(parts.wait);
        wait_->TypeText(textInput_);
        frameOut_ = std::move(parts.frames);
        onX_ = parts.onX;
    }
}

void SdlHost::MapWindow() {
    mapPending_ = false;
    SDL_ShowWindow(window_);  // returns once X has mapped it
    if (!ActivateOnX(window_)) SDL_RaiseWindow(window_);
    if (!maximizeTo_ || !onX_) return;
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
    bool lost = false;
    const ui::Size shown = frameOut_->Window(lost);  // the window's pixels
    const bool whole = wholeFrame_ || lost || shown.w != windowSize_.w ||
                       shown.h != windowSize_.h || size.w != frameSize_.w || size.h != frameSize_.h;
    windowSize_ = shown;
    frameSize_ = size;
    wholeFrame_ = false;

    const int s = scale_;
    // Laid out for another window, or larger than a small work area's window: composed.
    const bool laidOut = size.w == handed_.w && size.h == handed_.h;
    composedShown_ = !laidOut || (shortArea_ && (size.w != shown.w / s || size.h != shown.h / s));
    if (composedShown_) return PresentComposed(pixels.data(), size, shown, dirty, whole);
    const ui::Size drawn{std::min(size.w, shown.w / s), std::min(size.h, shown.h / s)};
    ClipDirty(dirty, drawn, whole);
    if (rects_.empty() || drawn.w <= 0 || drawn.h <= 0) return;
    if (traceFrames_) {
        // For the benchmark's shells: as many rectangles of as many pixels as the game shows.
        rectsShown_ += rects_.size();
        for (const ui::Rect& r : rects_) pixelsShown_ += static_cast<std::uint64_t>(r.w) * r.h;
    }
    frameOut_->Show({pixels.data(), size, drawn, s, shown}, rects_, whole);
    CountFrame();
}

void SdlHost::PresentComposed(const std::uint32_t* pixels, const ui::Size& size,
                              const ui::Size& shown, std::span<const ui::Rect> dirty, bool whole) {
    ClipDirty(dirty, size, whole);
    if (rects_.empty() || shown.w <= 0 || shown.h <= 0) return;
    const std::span<const ui::Rect> changed =
        composed_.Compose(pixels, size, shown, scale_, rects_, whole);
    frameOut_->ShowWindowPixels(composed_.Pixels(), shown, changed);
    CountFrame();
}

void SdlHost::ClipDirty(std::span<const ui::Rect> dirty, const ui::Size& within, bool whole) {
    rects_.clear();
    if (whole) {
        rects_.push_back({0, 0, within.w, within.h});
        return;
    }
    for (const ui::Rect& d : dirty) {
        const int x0 = std::max(d.x, 0), y0 = std::max(d.y, 0);
        const int x1 = std::min(d.x + d.w, within.w), y1 = std::min(d.y + d.h, within.h);
        if (x1 > x0 && y1 > y0) rects_.push_back({x0, y0, x1 - x0, y1 - y0});
    }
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
    wait_->TypeText(true);
}

void SdlHost::StopTextInput() {
    SDL_StopTextInput();
    textInput_ = false;
    wait_->TypeText(false);
}

}  // namespace host
