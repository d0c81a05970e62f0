#include "platform/host/desktop/sdl_event_wait.h"

#include <SDL.h>

#include <algorithm>
#include <climits>
#include <thread>

#include "platform/host/desktop/sdl_error.h"

namespace host {

namespace {

// The last part of a wait for a tick, slept to the microsecond instead of SDL's milliseconds.
constexpr std::uint64_t kFinishUs = 2000;

}  // namespace

bool SdlEventWait::Next(SDL_Event& e, std::optional<std::uint64_t> dueUs) {
    for (;;) {
        if (!dueUs) {
            if (SDL_WaitEvent(&e) != 1) FailSdl("Cannot wait for events");
            return true;
        }
        const std::uint64_t now = UsSince(start_);
        const std::uint64_t due = *dueUs;
        if (now >= due) return SDL_PollEvent(&e) == 1;
        if (due - now > kFinishUs) {
            // SDL wakes us for input or a little before the tick; the rest of the wait is
            // finished below.
            const std::uint64_t timeout = (due - now - kFinishUs / 2) / 1000;
            if (SDL_WaitEventTimeout(
                    &e, static_cast<int>(std::min<std::uint64_t>(timeout, INT_MAX))) == 1)
                return true;
            continue;
        }
        if (SDL_PollEvent(&e) == 1) return true;
        // What comes during this last stretch is taken after the tick.
        std::this_thread::sleep_until(start_ + std::chrono::microseconds(due));
        return false;
    }
}

}  // namespace host
