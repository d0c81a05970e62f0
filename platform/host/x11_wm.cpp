/*
 * Talks to the X server behind an SDL window: reads the window manager's properties for the work
 * area and the maximized state, moves and sizes the window, waits for events and draws frames.
 * Most calls start at OnX, which yields the connection and the window, or nothing when the window
 * is not on X; the caller then returns its own fallback. XEventWait and XFrameOut borrow SDL's
 * connection and never close it. Requests queued by Put are sent by Flush, or by Wait when it sees
 * that the request number has moved.
 */
#include "platform/host/x11_wm.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>
#endif

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <optional>
#include <vector>

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
namespace {

// The X connection and window under an SDL window, when it is an X window.
struct XWindowOf {
    Display* display = nullptr;
    Window window = 0;
};

std::optional<XWindowOf> OnX(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL reads this version to know which layout of the struct the caller was built with, so it
    // must be set before the call.
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return std::nullopt;
    return XWindowOf{info.info.x11.display, info.info.x11.window};
}

// Up to `most` values of a 32-bit property of the root window; none when it is not there.
std::vector<long> RootCardinals(Display* display, const char* name, long most) {
    std::vector<long> values;
    // True asks only for an existing atom. If nobody has ever made the name, no window can carry
    // the property, and there is nothing to read.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, most, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    if (data) XFree(data);
    return values;
}

host::Rect Intersection(const host::Rect& a, const host::Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    // Rectangles that do not meet get a width or height of 0 instead of a negative one.
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The monitor under the pointer, else the primary one, else the first; the whole screen
// where the server names no monitors.
host::Rect MonitorOf(Display* display) {
    const Window root = DefaultRootWindow(display);
    const host::Rect screen{0, 0, DisplayWidth(display, DefaultScreen(display)),
                            DisplayHeight(display, DefaultScreen(display))};
    int event = 0, error = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5. The version is compared as one number: 1.4 gives 104 and
    // is refused, 1.5 gives 105 and passes.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return screen;
    std::vector<host::Rect> monitors;
    int primary = 0, count = 0;
    if (XRRMonitorInfo* m = XRRGetMonitors(display, root, True, &count)) {
        for (int i = 0; i < count; ++i) {
            monitors.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
            if (m[i].primary) primary = i;
        }
        XRRFreeMonitors(m);
    }
    // Also covers a failed XRRGetMonitors; past this point the index in primary is valid, being 0
    // or one the loop has seen.
    if (monitors.empty()) return screen;
    Window under = 0, child = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // XQueryPointer returns false when the pointer is on another X screen; the primary monitor
    // then decides. Right and bottom edges are exclusive, so a pointer at x 1920 belongs to the
    // monitor that starts there, not to the one that ends there.
    if (XQueryPointer(display, root, &under, &child, &px, &py, &wx, &wy, &mask))
        for (const host::Rect& m : monitors)
            if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h) return m;
    return monitors[static_cast<std::size_t>(primary)];
}

// The part of the chosen monitor that panels leave free, or the whole monitor where the window
// manager publishes no usable area.
host::Rect WorkAreaOf(Display* display) {
    const host::Rect monitor = MonitorOf(display);
    // One work area for each desktop, each spanning all monitors.
    const std::vector<long> current = RootCardinals(display, "_NET_CURRENT_DESKTOP", 1);
    // The number comes from a property that other programs can write, so it is bounded before it
    // sizes the next read. A missing one counts as desktop 0.
    const long desktop = current.empty() ? 0 : std::clamp(current[0], 0L, 1023L);
    // Each desktop has four values: x, y, width, height. For desktop 2 this reads 12 values, and
    // its own begin at index 8.
    const std::vector<long> areas = RootCardinals(display, "_NET_WORKAREA", 4 * (desktop + 1));
    if (areas.size() < static_cast<std::size_t>(4 * (desktop + 1))) return monitor;
    const long* a = &areas[static_cast<std::size_t>(4 * desktop)];
    // Cuts the area down to one monitor. With a monitor at 1920,0 of 1920 x 1080 and an area at
    // 0,27 of 3840 x 1053, the result is 1920,27 of 1920 x 1053.
    const host::Rect area = Intersection(monitor, {static_cast<int>(a[0]), static_cast<int>(a[1]),
                                                   static_cast<int>(a[2]), static_cast<int>(a[3])});
    return area.Empty() ? monitor : area;
}

// Splits a duration into whole seconds and the remaining nanoseconds: 1.5 s gives 1 and 500000000.
// The duration must not be negative, because a timespec takes no negative nanoseconds; Wait calls
// it only for times still ahead.
timespec ToTimespec(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace
#endif

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
bool WindowManagerRunsOn(_XDisplay* display) {
    // Such a manager announces itself on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    // The property must hold exactly one window id; one of another type or format does not count
    // as an announcement. Success alone is not enough, since the call also succeeds when the root
    // window lacks the property.
    const bool announced = status == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (data) XFree(data);
    return announced;
}
#endif

bool CanBeMaximizedByWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
    const std::optional<XWindowOf> x = OnX(window);
    // Off X this check has no say, so the answer is yes, as in a build without X.
    if (!x) return true;
    // SDL maximizes through _NET_WM_STATE, which only an EWMH manager answers.
    return WindowManagerRunsOn(x->display);
#else
    (void)window;
    return true;
#endif
}

// With a window, its own connection is used. With null, the area can be asked for before a window
// exists, provided SDL already runs its x11 driver.
std::optional<host::Rect> WorkAreaOnX(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
    if (window) {
        const std::optional<XWindowOf> x = OnX(window);
        if (!x) return std::nullopt;
        return WorkAreaOf(x->display);
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return std::nullopt;
    // There is no window to take SDL's connection from, so a short-lived one is opened to the
    // default display. The area is a plain value and outlives it.
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const host::Rect area = WorkAreaOf(display);
    XCloseDisplay(display);
    return area;
#else
    (void)window;
    return std::nullopt;
#endif
}

// Reads the state from the window's property on the server, not from SDL's flags. A window
// maximized in one direction only does not count.
bool MaximizedOnX(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return false;
    Display* display = x->display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", True);
    const Atom vert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    const Atom horz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    // The window manager or a client creates these names on first use; while one is missing, no
    // window can be in that state.
    if (state == None || vert == None || horz == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool v = false, h = false;
    if (XGetWindowProperty(display, x->window, state, 0, 64, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_ATOM && format == 32)
        for (unsigned long i = 0; i < count; ++i) {
            // Atoms too arrive as an array of long. The property lists states in no fixed order,
            // so the loop looks at each entry.
            const Atom a = static_cast<Atom>(reinterpret_cast<long*>(data)[i]);
            v = v || a == vert;
            h = h || a == horz;
        }
    if (data) XFree(data);
    return v && h;
#else
    (void)window;
    return false;
#endif
}

bool MoveAndSizeOnX(SDL_Window* window, const host::Rect& to) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
    // X refuses a width or height of 0 with an error, so an empty target fails here before
    // anything is sent.
    const std::optional<XWindowOf> x = to.w > 0 && to.h > 0 ? OnX(window) : std::nullopt;
    if (!x) return false;
    Display* display = x->display;
    XMoveResizeWindow(display, x->window, to.x, to.y, static_cast<unsigned>(to.w),
                      static_cast<unsigned>(to.h));
    // Waits until the server has processed the request, not just until it is sent. A window
    // manager may still place the window differently afterwards.
    XSync(display, False);
    return true;
#else
    (void)window;
    (void)to;
    return false;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
std::unique_ptr<XEventWait> XEventWait::For(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return nullptr;
    Display* display = x->display;
    // Non-blocking and closed on exec, so a child program does not inherit it. On failure the -1
    // is kept, and Wait manages without the timer.
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    return std::unique_ptr<XEventWait>(new XEventWait(display, ConnectionNumber(display), timer));
}

XEventWait::~XEventWait() {
    // Only the timer is this object's own; the other descriptor is the X connection's, and closing
    // it would cut SDL off.
    if (timer_ >= 0) close(timer_);
}

void XEventWait::Flush() {
    auto* display = static_cast<Display*>(display_);
    // Xlib reads the connection after it writes: what X sent lands in Xlib's queue.
    XFlush(display);
    // Remembers the number the next request will get. As long as it stays the same, nothing new
    // has been queued and Wait can skip the flush.
    flushed_ = NextRequest(display);
}

bool XEventWait::Wait(std::chrono::steady_clock::time_point until) {
    auto* display = static_cast<Display*>(display_);
    // Going to sleep with requests still in Xlib's buffer could mean waiting for events that the
    // server has no reason to send yet.
    if (NextRequest(display) != flushed_) Flush();
    if (QLength(display) > 0) return true;
    const auto now = std::chrono::steady_clock::now();
    pollfd p[2] = {{fd_, POLLIN, 0}, {timer_, POLLIN, 0}};
    nfds_t watched = 1;
    timespec left{};  // an overdue wait only looks
    const timespec* timeout = &left;
    // The comparison also keeps a zero time away from the timer, for which zero would mean disarm
    // and not expire at once.
    if (until > now) {
        // The steady clock is the monotonic one; arming the timer again forgets an old expiry.
        itimerspec due{};
        due.it_value = ToTimespec(until.time_since_epoch());
        // An absolute time does not drift by what passes between reading the clock and falling
        // asleep. When the timer is armed, ppoll needs no timeout of its own and watches both
        // descriptors; otherwise it watches the connection alone, for the time left.
        if (timer_ >= 0 && timerfd_settime(timer_, TFD_TIMER_ABSTIME, &due, nullptr) == 0) {
            watched = 2;
            timeout = nullptr;
        } else {
            left = ToTimespec(until - now);
        }
    }
    const int r = ppoll(p, watched, timeout, nullptr);
    // A timer expiry makes r positive as well, so the connection's own entry decides. Any flag
    // counts, including an error or hang-up, which the caller meets when it next reads events.
    return (r > 0 && p[0].revents != 0) || (r < 0 && errno == EINTR);
}

std::unique_ptr<XFrameOut> XFrameOut::For(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return nullptr;
    Display* display = x->display;
    const Window w = x->window;
    // SDL may pick a DirectColor visual, whose colour maps it fills so that pixel values mean
    // the same as in TrueColor.
    XWindowAttributes a;
    // The masks fix red, green and blue to the bytes of 0x00RRGGBB; with any other order Put would
    // show wrong colours, as it sends the words unchanged.
    if (!XGetWindowAttributes(display, w, &a) || !a.visual ||
        (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor) ||
        a.visual->red_mask != 0xFF0000 || a.visual->green_mask != 0xFF00 ||
        a.visual->blue_mask != 0xFF)
        return nullptr;
    int count = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &count);
    bool words = false;
    // Looks up how the server stores pixels of the window's depth. If the depth is not listed,
    // words stays false and the window is refused.
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == a.depth) words = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    if (!words) return nullptr;
    std::unique_ptr<XFrameOut> out(new XFrameOut());
    out->display_ = display;
    out->window_ = w;
    out->visual_ = a.visual;
    out->depth_ = a.depth;
    XGCValues v{};
    v.graphics_exposures = False;
    v.foreground = 0;  // black, in a 0x00RRGGBB visual
    out->gc_ = XCreateGC(display, w, GCGraphicsExposures | GCForeground, &v);
    if (!out->gc_) return nullptr;
    return out;
}

XFrameOut::~XFrameOut() {
    // The image goes first, with its pointer to the caller's pixels cleared; the context is freed
    // over the connection, which must still be open.
    DropImage();
    if (gc_) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
}

void XFrameOut::Put(const std::uint32_t* pixels, int width, int height,
                    std::span<const host::Rect> rects, std::span<const host::Rect> black) {
    auto* display = static_cast<Display*>(display_);
    auto gc = static_cast<GC>(gc_);
    // Black goes out before the pixels, so where the two overlap the frame wins.
    if (!black.empty()) {
        std::vector<XRectangle> fill;
        for (const host::Rect& r : black)
            fill.push_back({static_cast<short>(r.x), static_cast<short>(r.y),
                            static_cast<unsigned short>(r.w), static_cast<unsigned short>(r.h)});
        XFillRectangles(display, window_, gc, fill.data(), static_cast<int>(fill.size()));
    }
    // The image only describes the caller's pixels, kept while they stay where they are;
    // Xlib copies each rectangle into its request and swaps the bytes where the server wants
    // the other order.
    auto* image = static_cast<XImage*>(image_);
    // Compares the address and not the contents: the usual frame drawn into the same buffer reuses
    // the image, while a moved or resized buffer gets a new one.
    if (!image || image->data != reinterpret_cast<const char*>(pixels) || image->width != width ||
        image->height != height) {
        DropImage();
        image = XCreateImage(
            display, static_cast<Visual*>(visual_), static_cast<unsigned>(depth_), ZPixmap, 0,
            reinterpret_cast<char*>(const_cast<std::uint32_t*>(pixels)),
            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, width * 4);
        if (!image) return;
        const std::uint32_t one = 1;
        // Tests the first byte of the number 1 in memory: it is 1 on a little-endian machine and 0
        // on a big-endian one.
        image->byte_order =
            *reinterpret_cast<const unsigned char*>(&one) == 1 ? LSBFirst : MSBFirst;
        XInitImage(image);
        image_ = image;
    }
    // Source and target positions are the same, so a rectangle must lie inside the frame. With no
    // rectangles, no pixels are sent.
    for (const host::Rect& r : rects)
        XPutImage(display, window_, gc, image, r.x, r.y, r.x, r.y, static_cast<unsigned>(r.w),
                  static_cast<unsigned>(r.h));
}

void XFrameOut::DropImage() {
    if (auto* image = static_cast<XImage*>(image_)) {
        image->data = nullptr;  // the caller's
        XDestroyImage(image);
        image_ = nullptr;
    }
}
#else
// Without X both For functions return null, and callers need another way to wait and draw; the
// empty bodies let the same classes link.
std::unique_ptr<XEventWait> XEventWait::For(SDL_Window*) { return nullptr; }
XEventWait::~XEventWait() = default;
bool XEventWait::Wait(std::chrono::steady_clock::time_point) { return false; }
void XEventWait::Flush() {}
std::unique_ptr<XFrameOut> XFrameOut::For(SDL_Window*) { return nullptr; }
XFrameOut::~XFrameOut() = default;
void XFrameOut::Put(const std::uint32_t*, int, int, std::span<const host::Rect>,
                    std::span<const host::Rect>) {}
void XFrameOut::DropImage() {}
#endif

}  // namespace host
