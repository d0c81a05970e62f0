#pragma once
// SDL's own wait: on displays other than X, and on X while text is typed (an input method may
// talk to SDL on a connection of its own, which only SDL listens to).
#include <chrono>

#include "platform/host/desktop/event_wait.h"

namespace host {

class SdlEventWait final : public EventWait {
  public:
    explicit SdlEventWait(std::chrono::steady_clock::time_point start) : start_(start) {}
    // SDL sleeps in whole milliseconds until a little before the due time; the rest is slept
    // on the monotonic clock, to the microsecond. Input still wakes it.
    bool Next(SDL_Event& e, std::optional<std::uint64_t> dueUs) override;

  private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace host
