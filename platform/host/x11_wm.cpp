#include "platform/host/x11_wm.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>

#include <cerrno>
#include <ctime>

namespace host {

bool CanBeMaximizedByWindowManager(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    // SDL maximizes through _NET_WM_STATE, which only an EWMH manager answers, and such a
    // manager announces itself on the root window.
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
#else
    (void)window;
    return true;
#endif
}

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
std::unique_ptr<XEventWait> XEventWait::For(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    Display* display = info.info.x11.display;
    return std::unique_ptr<XEventWait>(new XEventWait(display, ConnectionNumber(display)));
}

bool XEventWait::Pending() {
    return XEventsQueued(static_cast<Display*>(display_), QueuedAfterReading) > 0;
}

bool XEventWait::Wait(std::uint64_t us) {
    XFlush(static_cast<Display*>(display_));
    pollfd p{fd_, POLLIN, 0};
    const timespec t{static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000};
    const int r = ppoll(&p, 1, &t, nullptr);
    return r > 0 || (r < 0 && errno == EINTR);
}
#else
std::unique_ptr<XEventWait> XEventWait::For(SDL_Window*) { return nullptr; }
bool XEventWait::Pending() { return false; }
bool XEventWait::Wait(std::uint64_t) { return false; }
#endif

}  // namespace host
