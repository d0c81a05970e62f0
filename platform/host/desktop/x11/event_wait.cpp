// Sleeping on the window's X connection until X sends something or a tick is due.
#include <SDL.h>
#include <poll.h>
#if defined(__linux__)
#include <sys/prctl.h>
#endif

#include <algorithm>
#include <cerrno>
#include <ctime>

#include "platform/host/desktop/sdl_event_wait.h"
#include "platform/host/desktop/x11/connection.h"
#include "platform/host/desktop/x11/parts.h"

namespace host {

namespace {

// SDL still reads X and keeps itself up (a focus change it holds back, the screen saver it
// keeps off) this often on a wake that comes anyway, and the loop never sleeps longer than the
// second figure without it.
constexpr std::uint64_t kPumpUs = 100000;
constexpr std::uint64_t kLongestSleepUs = 250000;

timespec ToTimespec(std::chrono::steady_clock::duration d) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

class XEventWait final : public EventWait {
  public:
    XEventWait(std::shared_ptr<XConnection> x, std::chrono::steady_clock::time_point start)
        : x_(std::move(x)), start_(start), typing_(start) {}
    bool Next(SDL_Event& e, std::optional<std::uint64_t> dueUs) override;
    void TypeText(bool on) override { typed_ = on; }

  private:
    // Sends the requests still buffered, then sleeps until X sends something, a signal comes
    // or `until` (to the microsecond), in one poll of the connection as a rule. True when
    // woken early, or at once when X has sent something that SDL has not read yet.
    bool Sleep(std::chrono::steady_clock::time_point until);
    // SDL reads X and does its own upkeep.
    void Pump();

    std::shared_ptr<XConnection> x_;
    std::chrono::steady_clock::time_point start_;
    SdlEventWait typing_;  // while text is typed
    bool typed_ = false;
    std::uint64_t pumpedUs_ = 0;
};

bool XEventWait::Next(SDL_Event& e, std::optional<std::uint64_t> dueUs) {
    if (typed_) return typing_.Next(e, dueUs);
    for (bool pumped = false;;) {
        // What SDL holds already; SDL reads X only once the sleep below saw X send something.
        if (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) return true;
        const std::uint64_t now = UsSince(start_);
        // SDL's upkeep on a wake that comes anyway, for a tick or for input.
        if (!pumped && now - pumpedUs_ >= kPumpUs) {
            Pump();
            pumped = true;
            continue;
        }
        if (dueUs && now >= *dueUs) {
            // Input already sent comes before an overdue tick.
            if (!Sleep(start_)) return false;
            Pump();
            pumped = true;
            continue;
        }
        // No tick for a long while: SDL is kept up all the same.
        const std::uint64_t upkeep = pumpedUs_ + kLongestSleepUs;
        const std::uint64_t until = dueUs ? std::min(*dueUs, upkeep) : upkeep;
        // Woken by X or a signal (SDL turns SIGTERM into a quit): SDL reads it at once. Slept
        // to the tick: nothing came meanwhile.
        if (Sleep(start_ + std::chrono::microseconds(until))) {
            Pump();
            pumped = true;
        } else if (dueUs && until == *dueUs) {
            return false;
        } else {
            pumped = false;
        }
    }
}

bool XEventWait::Sleep(std::chrono::steady_clock::time_point until) {
    x_->FlushWritten();
    if (QLength(x_->XDisplay()) > 0 || x_->ReadSinceDrained()) return true;
    pollfd p{x_->Fd(), POLLIN, 0};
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

void XEventWait::Pump() {
    SDL_PumpEvents();
    x_->Drained();
    pumpedUs_ = UsSince(start_);
}

}  // namespace

std::unique_ptr<EventWait> XEventWaitOn(std::shared_ptr<XConnection> x,
                                        std::chrono::steady_clock::time_point start) {
    if (!x) return nullptr;
#if defined(__linux__)
    // The loop sleeps to each tick on the X connection. Linux lets a sleep end up to 50 us late
    // by default so that wake-ups can be merged; the ticks want theirs on time.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
#endif
    return std::make_unique<XEventWait>(std::move(x), start);
}

}  // namespace host
