#pragma once
// The timers of the application and the ticks they have due. Ticks fire in due order; ticks
// due at the same millisecond fire in the order the timers were created. During a tick the
// time is its due time, so that each tick schedules the next from its own time.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {
class Host;
}

namespace ui {

class Timer;

class TimerQueue {
  public:
    // VOSTREL_TRACE_TIMERS=FILE in the environment records every tick (timer, due time, the
    // time it fired, in the host's microseconds) and writes them to FILE when the queue ends.
    explicit TimerQueue(host::Host& host);
    ~TimerQueue();

    void Add(Timer* t);
    void Remove(Timer* t);
    // Every timer that is on counts a full period from now.
    void Start(std::uint64_t now);

    // During a tick, its due time; otherwise the host's clock, or the time held.
    std::uint64_t Now() const;
    // Now() stays at t until released with nothing (between ticks only).
    void HoldTime(std::optional<std::uint64_t> t) { tickTime_ = t; }
    std::optional<std::uint64_t> NextDue() const;
    // Fires, one at a time through fire, every tick due up to and including `until`, while
    // goOn() holds. Returns NextDue() as the run leaves it.
    std::optional<std::uint64_t> RunUntil(
        std::uint64_t until, const std::function<bool()>& goOn,
        const std::function<void(const std::function<void()>&)>& fire);

  private:
    struct Trace;
    host::Host& host_;
    std::vector<Timer*> timers_;  // in the timers' order
    std::optional<std::uint64_t> tickTime_;
    std::unique_ptr<Trace> trace_;
};

}  // namespace ui
