#pragma once
// The timers of the application and the ticks they have due. Ticks fire in due order; ticks
// due at the same millisecond fire in the order the timers were created. During a tick the
// time is its due time, so that each tick schedules the next from its own time.
//
// A tick that fires a whole period late or more skips the due times of its timer that passed
// meanwhile (no burst of catch-up ticks). That is the one decision the host's clock makes for
// the game's state besides the times of the input: the skip observer hears of each, and a
// replay hands the recorded ones back with SkipTicks, its own clock never being late.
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

    // Told, as each late tick fires, of the due times of its timer that it skips: from first
    // to last, an interval apart (host times, ms).
    using SkipObserver =
        std::function<void(const Timer& timer, std::uint64_t first, std::uint64_t last)>;
    void SetSkipObserver(SkipObserver observer) { skipObserver_ = std::move(observer); }
    // The ticks of `timer` due from first to last (host times, ms) are left out: when a tick
    // of it would schedule the next within them, the next is the first due time after last.
    // Kept until a tick of the timer has passed last.
    void SkipTicks(const Timer& timer, std::uint64_t first, std::uint64_t last);
    // The timer of that name, if any.
    const Timer* Find(const std::string& name) const;

  private:
    struct Trace;
    struct Skip {
        const Timer* timer;
        std::uint64_t first, last;
    };
    // The next due time of `timer` after its tick due at `due`, with `now` the host's time.
    std::uint64_t NextAfter(const Timer& timer, std::uint64_t due, std::uint64_t now);

    host::Host& host_;
    std::vector<Timer*> timers_;  // in the timers' order
    std::optional<std::uint64_t> tickTime_;
    SkipObserver skipObserver_;
    std::vector<Skip> skips_;  // recorded ones still to come
    std::unique_ptr<Trace> trace_;
};

}  // namespace ui
