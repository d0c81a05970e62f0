/*
 * Picks the earliest due timer, works out its following due time and then runs its handler, one
 * tick at a time, until nothing is due by the limit or the caller stops it. The timers hold their
 * own due times; the queue holds their creation order, the time that stands still during a tick,
 * and the recorded skips that NextAfter uses up. It keeps plain pointers, so a timer must be
 * removed before it dies.
 */
#include "platform/ui/timer_queue.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/ui/host.h"
#include "platform/ui/timer.h"

namespace ui {

struct TimerQueue::Trace {
    struct Tick {
        const Timer* timer;
        unsigned intervalMs;
        std::uint64_t dueUs, firedUs;
        std::uint64_t skipped;  // ticks left out because this one fired a whole period late
    };
    std::string path;
    std::vector<Tick> ticks;
    // Copied at a timer's first tick, because the timer may be gone when the file is written.
    std::map<const Timer*, std::string> names;
};

TimerQueue::TimerQueue(host::Host& host) : host_(host) {
    if (const char* path = std::getenv("VOSTREL_TRACE_TIMERS"); path && *path) {
        trace_ = std::make_unique<Trace>();
        trace_->path = path;
        trace_->ticks.reserve(1 << 16);
    }
}

TimerQueue::~TimerQueue() {
    if (!trace_) return;
    if (std::FILE* f = std::fopen(trace_->path.c_str(), "w")) {
        std::fprintf(f, "timer interval_ms due_us fired_us skipped\n");
        for (const Trace::Tick& t : trace_->ticks) {
            const std::string& name = trace_->names[t.timer];
            std::fprintf(f, "%s %u %llu %llu %llu\n", name.empty() ? "-" : name.c_str(),
                         t.intervalMs, static_cast<unsigned long long>(t.dueUs),
                         static_cast<unsigned long long>(t.firedUs),
                         static_cast<unsigned long long>(t.skipped));
        }
        std::fclose(f);
    }
}

void TimerQueue::Add(Timer* t) {
    timers_.insert(
        std::upper_bound(timers_.begin(), timers_.end(), t,
                         [](const Timer* a, const Timer* b) { return a->Order() < b->Order(); }),
        t);
}

void TimerQueue::Remove(Timer* t) {
    timers_.erase(std::remove(timers_.begin(), timers_.end(), t), timers_.end());
    // A recorded skip is tied to the timer's address, so it must not outlive the timer.
    std::erase_if(skips_, [t](const Skip& s) { return s.timer == t; });
}

void TimerQueue::SkipTicks(const Timer& timer, std::uint64_t first, std::uint64_t last) {
    // A range whose last lies before its first shrinks to the single time first.
    skips_.push_back({&timer, first, std::max(first, last)});
}

const Timer* TimerQueue::Find(const std::string& name) const {
    for (const Timer* t : timers_)
        if (t->Name() == name) return t;
    return nullptr;
}

// An interval of 0 counts as 1 here, which keeps the divisions defined.
std::uint64_t TimerQueue::NextAfter(const Timer& timer, std::uint64_t due, std::uint64_t now) {
    // Counted from this tick's due time, so the timer never drifts.
    const std::uint64_t interval = std::max(1u, timer.Interval());
    std::uint64_t next = due + interval;
    // A loop that fell behind skips the due times it missed instead of a burst of ticks.
    if (now >= next) {
        // Rounded down to a due time of this timer: a tick due at 1000 with interval 100, run at
        // 1350, skips 1100 to 1300 and is next due at 1400.
        const std::uint64_t last = next + (now - next) / interval * interval;
        if (skipObserver_) skipObserver_(timer, next, last);
        next = last + interval;
    }
    // The skips a recording holds: the window's clock was late there.
    for (auto s = skips_.begin(); s != skips_.end();) {
        // A range that starts after the next due time is kept for a later tick; one already passed
        // is erased without effect.
        if (s->timer != &timer || s->first > next) {
            ++s;
            continue;
        }
        if (s->last >= next) {
            const std::uint64_t last = next + (s->last - next) / interval * interval;
            if (skipObserver_) skipObserver_(timer, next, last);
            next = last + interval;
        }
        s = skips_.erase(s);
    }
    return next;
}

void TimerQueue::Start(std::uint64_t now) {
    for (Timer* t : timers_) t->Start(now);
}

std::uint64_t TimerQueue::Now() const { return tickTime_ ? *tickTime_ : host_.NowMs(); }

std::optional<std::uint64_t> TimerQueue::NextDue() const {
    std::optional<std::uint64_t> best;
    for (const Timer* t : timers_) {
        if (t->Due() && (!best || *t->Due() < *best)) best = t->Due();
    }
    return best;
}

std::optional<std::uint64_t> TimerQueue::RunUntil(
    std::uint64_t until, const std::function<bool()>& goOn,
    const std::function<void(const std::function<void()>&)>& fire) {
    // Each round scans the timers afresh, so a handler may add, remove or re-arm timers without
    // upsetting the loop.
    while (goOn()) {
        // The first tick due; of ticks due together the first timer's (timers_ is in order).
        constexpr std::uint64_t kNever = UINT64_MAX;
        Timer* next = nullptr;
        std::uint64_t due = kNever;
        for (Timer* t : timers_) {
            const std::uint64_t d = t->Due().value_or(kNever);
            if (d < due) {
                next = t;
                due = d;
            }
        }
        if (!next) return std::nullopt;
        if (due > until) return due;
        // HoldTime shares this field, and the reset after the tick clears it, hence its rule of
        // use between ticks only.
        tickTime_ = due;
        // Never earlier than due, even when the caller's limit runs ahead of the host's clock; the
        // unsigned now - due below relies on it.
        std::uint64_t now = std::max(due, host_.NowMs());
        if (trace_) {
            const unsigned interval = next->Interval();
            // Due times are in milliseconds and the trace in microseconds, hence the 1000. Due
            // 1000, now 1350 and interval 100 give 3 skipped ticks.
            trace_->ticks.push_back(
                {next, interval, due * 1000, host_.NowUs(), interval ? (now - due) / interval : 0});
            trace_->names.try_emplace(next, next->Name());
        }
        // One pointer captured: the tick fits in the function's own storage, not the heap.
        const struct {
            Timer* timer;
            std::uint64_t next;
        } tick{next, NextAfter(*next, due, now)};
        fire([t = &tick] { t->timer->Fire(t->next); });
        tickTime_.reset();
    }
    // Reached only when goOn() ended the run, so the time returned may still lie at or before the
    // limit.
    return NextDue();
}

}  // namespace ui
