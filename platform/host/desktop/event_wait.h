#pragma once
// How the window's loop sleeps until SDL has an event for it or a tick is due.
#include <chrono>
#include <cstdint>
#include <optional>

union SDL_Event;

namespace host {

// Microseconds on the host's clock, which starts at `start`.
inline std::uint64_t UsSince(std::chrono::steady_clock::time_point start) {
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now() - start)
                                          .count());
}

class EventWait {
  public:
    virtual ~EventWait() = default;
    // The next event SDL has, slept for until `dueUs` on the host's clock (none: as long as it
    // takes). False once the due time has come and nothing is queued: past it, events already
    // queued still come first, one a call, because ticks are the last thing the loop attends to.
    virtual bool Next(SDL_Event& e, std::optional<std::uint64_t> dueUs) = 0;
    // Text is typed from now on, or no longer.
    virtual void TypeText(bool on) {}
};

}  // namespace host
