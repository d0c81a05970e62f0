/*
 * Reads what a window manager publishes in X properties and sends it placement and activation
 * requests, over the connection and window that OnX finds under an SDL window. Each question
 * becomes a property read whose type and format are checked before the data is used, and a
 * property that is missing leads to a fallback answer. The helpers take a bare Display, so the
 * work area can also be worked out on a connection opened just for that. The callback for a lost
 * display is the one thing kept between calls, since Xlib's handler has no argument to carry it.
 */
#include "platform/host/desktop/x11/wm.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <vector>

#include "platform/host/desktop/x11/window_of.h"

namespace host {

namespace {

// Up to `most` values of a 32-bit property of the root window; none when it is not there.
std::vector<long> RootCardinals(Display* display, const char* name, long most) {
    std::vector<long> values;
    // True asks only for an atom that already exists: a name nobody has interned cannot be a
    // property of any window, so None settles it without a second request.
    const Atom atom = XInternAtom(display, name, True);
    if (atom == None) return values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length counts 32-bit units, so `most` is a number of values. Xlib hands each one back as
    // a long, even where long has 64 bits, hence the casts.
    if (XGetWindowProperty(display, DefaultRootWindow(display), atom, 0, most, False, XA_CARDINAL,
                           &type, &format, &count, &after, &data) == Success &&
        type == XA_CARDINAL && format == 32)
        values.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + count);
    // Outside the test above, because Xlib can allocate data even when the type or format does not
    // match.
    if (data) XFree(data);
    return values;
}

// Rectangles that do not meet give a size of 0, never a negative one: spans 0 to 1920 and 1920 to
// 3200 give x0 = x1 = 1920 and width 0.
ui::Rect Intersection(const ui::Rect& a, const ui::Rect& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// The monitor under the pointer, else the primary one, else the first; the whole screen
// where the server names no monitors.
ui::Rect MonitorOf(Display* display) {
    const Window root = DefaultRootWindow(display);
    const ui::Rect screen{0, 0, DisplayWidth(display, DefaultScreen(display)),
                          DisplayHeight(display, DefaultScreen(display))};
    int event = 0, error = 0, major = 0, minor = 0;
    // XRRGetMonitors came with RandR 1.5, which makes 105 here; a 1.4 server makes 104 and gets
    // the whole screen.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        major * 100 + minor < 105)
        return screen;
    std::vector<ui::Rect> monitors;
    // Stays 0 when no monitor is marked primary, which makes the first one the last resort.
    int primary = 0, count = 0;
    if (XRRMonitorInfo* m = XRRGetMonitors(display, root, True, &count)) {
        for (int i = 0; i < count; ++i) {
            monitors.push_back({m[i].x, m[i].y, m[i].width, m[i].height});
            if (m[i].primary) primary = i;
        }
        XRRFreeMonitors(m);
    }
    if (monitors.empty()) return screen;
    Window under = 0, child = 0;
    int px = 0, py = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    // Fails when the pointer is on another X screen. Right and bottom edges are exclusive, so at x
    // = 1920 the pointer belongs to the monitor that starts there.
    if (XQueryPointer(display, root, &under, &child, &px, &py, &wx, &wy, &mask))
        for (const ui::Rect& m : monitors)
            if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h) return m;
    return monitors[static_cast<std::size_t>(primary)];
}

ui::Rect WorkAreaOf(Display* display) {
    const ui::Rect monitor = MonitorOf(display);
    // One work area for each desktop, each spanning all monitors.
    const std::vector<long> current = RootCardinals(display, "_NET_CURRENT_DESKTOP", 1);
    // The clamp keeps the index from going negative and the next read at 4096 values or fewer,
    // whatever the property holds.
    const long desktop = current.empty() ? 0 : std::clamp(current[0], 0L, 1023L);
    // Four values a desktop, read from the start: desktop 2 needs 12 values and uses numbers 8 to
    // 11. A shorter list falls back to the whole monitor.
    const std::vector<long> areas = RootCardinals(display, "_NET_WORKAREA", 4 * (desktop + 1));
    if (areas.size() < static_cast<std::size_t>(4 * (desktop + 1))) return monitor;
    const long* a = &areas[static_cast<std::size_t>(4 * desktop)];
    const ui::Rect area = Intersection(monitor, {static_cast<int>(a[0]), static_cast<int>(a[1]),
                                                 static_cast<int>(a[2]), static_cast<int>(a[3])});
    // An area that lies wholly off this monitor would leave nothing to show a window in.
    return area.Empty() ? monitor : area;
}

// Whether a window manager that follows the desktop's rules (EWMH) runs on this X display.
bool WindowManagerRunsOn(Display* display) {
    // Such a manager announces itself on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False,
                                          XA_WINDOW, &type, &format, &count, &after, &data);
    const bool announced = status == Success && type == XA_WINDOW && format == 32 && count == 1;
    if (data) XFree(data);
    return announced;
}

}  // namespace

bool CanBeMaximizedByWindowManager(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return true;
    // SDL maximizes through _NET_WM_STATE, which only an EWMH manager answers.
    return WindowManagerRunsOn(x->display);
}

std::optional<ui::Rect> WorkAreaOnX(SDL_Window* window) {
    if (window) {
        const std::optional<XWindowOf> x = OnX(window);
        if (!x) return std::nullopt;
        return WorkAreaOf(x->display);
    }
    // Null until SDL's video is initialized, so asking earlier finds nothing.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || SDL_strcmp(driver, "x11") != 0) return std::nullopt;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return std::nullopt;
    const ui::Rect area = WorkAreaOf(display);
    XCloseDisplay(display);
    return area;
}

bool MaximizedOnX(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return false;
    Display* display = x->display;
    const Atom state = XInternAtom(display, "_NET_WM_STATE", True);
    const Atom vert = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", True);
    const Atom horz = XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", True);
    // If the server lacks even one of these atoms, no window can be maximized both ways.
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
            const Atom a = static_cast<Atom>(reinterpret_cast<long*>(data)[i]);
            // The states come in no fixed order among others, so both are gathered over the whole
            // list; one alone is a window maximized in a single direction.
            v = v || a == vert;
            h = h || a == horz;
        }
    if (data) XFree(data);
    return v && h;
}

bool MoveAndSizeOnX(SDL_Window* window, const ui::Rect& to) {
    // Sizes are checked first because X takes them unsigned: a negative one would turn huge, and
    // zero is a protocol error.
    const std::optional<XWindowOf> x = to.w > 0 && to.h > 0 ? OnX(window) : std::nullopt;
    if (!x) return false;
    Display* display = x->display;
    XMoveResizeWindow(display, x->window, to.x, to.y, static_cast<unsigned>(to.w),
                      static_cast<unsigned>(to.h));
    // False keeps the queued events, among them the notice from which SDL learns the new geometry.
    XSync(display, False);
    return true;
}

bool SizeForManagerToPlaceOnX(SDL_Window* window, const ui::Size& size) {
    const std::optional<XWindowOf> x = size.w > 0 && size.h > 0 ? OnX(window) : std::nullopt;
    if (!x) return false;
    Display* display = x->display;
    if (XSizeHints* hints = XAllocSizeHints()) {
        long given = 0;
        // Starts from the hints already set, so that limits such as a minimum size survive;
        // without any, the zeroed structure stands.
        XGetWMNormalHints(display, x->window, hints, &given);
        // The size it asks for is the one it is restored to (icewm reads it here).
        hints->flags = (hints->flags & ~(USPosition | PPosition)) | PSize;
        hints->width = size.w;
        hints->height = size.h;
        XSetWMNormalHints(display, x->window, hints);
        XFree(hints);
    }
    // Hints are only advice, so the size is also set directly, even when no hints could be
    // allocated.
    XResizeWindow(display, x->window, static_cast<unsigned>(size.w), static_cast<unsigned>(size.h));
    XSync(display, False);
    return true;
}

namespace {

// The time of the last key or button press on the window, as SDL keeps it in the window's
// _NET_WM_USER_TIME; 0 when there was none.
Time LastInputTime(Display* display, Window window) {
    const Atom atom = XInternAtom(display, "_NET_WM_USER_TIME", True);
    if (atom == None) return 0;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Time t = 0;
    if (XGetWindowProperty(display, window, atom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 1)
        t = static_cast<Time>(reinterpret_cast<long*>(data)[0]);
    if (data) XFree(data);
    return t;
}

// The server's time now: the time stamp of a change to a property of the window, which X
// reports to the window (SDL selects its property changes).
Time ServerTime(Display* display, Window window) {
    const Atom atom = XInternAtom(display, "_VOSTREL_TIME", False);
    // Appending nothing leaves the value alone but still makes the server send a PropertyNotify
    // with its time. The sync then makes sure the notice has arrived before the queue is searched.
    XChangeProperty(display, window, atom, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    XSync(display, False);
    XEvent e;
    auto isIt = [](Display*, XEvent* ev, XPointer arg) -> Bool {
        return ev->type == PropertyNotify && ev->xproperty.atom == *reinterpret_cast<Atom*>(arg);
    };
    Atom wanted = atom;
    // Takes out only the matching event, leaves the rest for SDL and never blocks.
    if (XCheckIfEvent(display, &e, isIt, reinterpret_cast<XPointer>(&wanted)))
        return e.xproperty.time;
    return CurrentTime;
}

void (*lostDisplay)(const char*) = nullptr;

// Ends the program with _Exit, so no exit handler or static destructor runs and tries to use the
// dead connection. The callback gets an empty string rather than null when there is no name.
int LostDisplay(Display* display) {
    const char* name = display ? DisplayString(display) : nullptr;
    if (lostDisplay) lostDisplay(name ? name : "");
    std::_Exit(1);
}

}  // namespace

bool ActivateOnX(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return false;
    Display* display = x->display;
    XRaiseWindow(display, x->window);
    // Without such a manager nobody would answer the message, so raising is all that happens.
    if (WindowManagerRunsOn(display)) {
        Time t = LastInputTime(display, x->window);
        if (t == 0) t = ServerTime(display, x->window);
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = x->window;
        e.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // from an application
        e.xclient.data.l[1] = static_cast<long>(t);
        e.xclient.data.l[2] = 0;
        // Goes to the root window with the masks a window manager listens on, not to the window
        // itself.
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &e);
    }
    // Only sends: true means the request went out, not that the window became active.
    XFlush(display);
    return true;
}

void OnLostXDisplay(void (*lost)(const char* what)) {
    // Stored before the handler is installed, so the handler finds it from the start. Both are
    // process-wide, and a later call replaces the callback.
    lostDisplay = lost;
    XSetIOErrorHandler(LostDisplay);
}

}  // namespace host
