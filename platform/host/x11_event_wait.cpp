/*
 * Sleeps until the X connection has something to read or a deadline passes. For binds the wait to
 * the connection of an SDL window and gives null when that is not on X. Wait first sends requests
 * made since the last Flush, then looks in Xlib's queue, and only then sleeps on the connection's
 * descriptor and a timer.
 */
#include "platform/host/x11_event_wait.h"

#include <poll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/host/x11_window_of.h"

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
    const int timer = timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
    // A timer that could not be made stays -1 here, and Wait then uses ppoll's own timeout.
    return std::unique_ptr<XEventWait>(new XEventWait(display, ConnectionNumber(display), timer));
}

XEventWait::~XEventWait() {
    if (timer_ >= 0) close(timer_);
}

void XEventWait::Flush() {
    auto* display = static_cast<Display*>(display_);
    // Xlib reads the connection after it writes: what X sent lands in Xlib's queue.
    XFlush(display);
    flushed_ = NextRequest(display);
}

bool XEventWait::Wait(std::chrono::steady_clock::time_point until) {
    auto* display = static_cast<Display*>(display_);
    if (NextRequest(display) != flushed_) Flush();
    // Events Xlib has already read no longer make the descriptor readable, so sleeping now could
    // leave them lying until the deadline.
    if (QLength(display) > 0) return true;
    const auto now = std::chrono::steady_clock::now();
    pollfd p[2] = {{fd_, POLLIN, 0}, {timer_, POLLIN, 0}};
    nfds_t watched = 1;
    timespec left{};  // an overdue wait only looks
    const timespec* timeout = &left;
    if (until > now) {
        // The steady clock is the monotonic one; arming the timer again forgets an old expiry.
        itimerspec due{};
        due.it_value = ToTimespec(until.time_since_epoch());
        if (timer_ >= 0 && timerfd_settime(timer_, TFD_TIMER_ABSTIME, &due, nullptr) == 0) {
            watched = 2;
            timeout = nullptr;
        } else {
            left = ToTimespec(until - now);
        }
    }
    const int r = ppoll(p, watched, timeout, nullptr);
    // True means the caller should look for events: the connection stirred or a signal broke the
    // sleep. The deadline alone gives false.
    return (r > 0 && p[0].revents != 0) || (r < 0 && errno == EINTR);
}

#else
std::unique_ptr<XEventWait> XEventWait::For(SDL_Window*) { return nullptr; }
XEventWait::~XEventWait() = default;
bool XEventWait::Wait(std::chrono::steady_clock::time_point) { return false; }
void XEventWait::Flush() {}
#endif

}  // namespace host
