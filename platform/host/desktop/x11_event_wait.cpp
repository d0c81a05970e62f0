#include "platform/host/desktop/x11_event_wait.h"

#include <poll.h>

#include <cerrno>
#include <ctime>

#include "platform/host/desktop/x11_window_of.h"

namespace host {

#if defined(SDL_VIDEO_DRIVER_X11) && defined(VOSTREL_HAVE_X11)
namespace {

timespec ToTimespec(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

}  // namespace

std::unique_ptr<XEventWait> XEventWait::For(SDL_Window* window) {
    const std::optional<XWindowOf> x = OnX(window);
    if (!x) return nullptr;
    Display* display = x->display;
    return std::unique_ptr<XEventWait>(new XEventWait(display, ConnectionNumber(display)));
}

XEventWait::~XEventWait() = default;

void XEventWait::Flush() {
    auto* display = static_cast<Display*>(display_);
    // Xlib reads the connection after it writes: what X sent lands in Xlib's queue.
    XFlush(display);
    flushed_ = NextRequest(display);
}

bool XEventWait::Wait(std::chrono::steady_clock::time_point until) {
    auto* display = static_cast<Display*>(display_);
    if (NextRequest(display) != flushed_) Flush();
    if (QLength(display) > 0) return true;
    pollfd p{fd_, POLLIN, 0};
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const auto left = until > now ? until - now : std::chrono::steady_clock::duration::zero();
        // The kernel may end a poll up to a thousandth of its timeout after it, whatever the
        // thread's timer slack (40 us for a tick): asked for that much less, the poll ends by
        // the due time, and almost always at it.
        const timespec timeout = ToTimespec(left - left / 1001);
        const int r = ppoll(&p, 1, &timeout, nullptr);
        if (r != 0) return r > 0 || errno == EINTR;
        // Ended early beside another timer: the few microseconds left, in a second poll.
        if (std::chrono::steady_clock::now() >= until) return false;
    }
}

#else
std::unique_ptr<XEventWait> XEventWait::For(SDL_Window*) { return nullptr; }
XEventWait::~XEventWait() = default;
bool XEventWait::Wait(std::chrono::steady_clock::time_point) { return false; }
void XEventWait::Flush() {}
#endif

}  // namespace host
