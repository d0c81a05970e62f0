// How late a thread that only sleeps wakes up on this machine, measured the way the game's
// loop waits (a millisecond timeout, rounded up, to the next 50 ms due time). What the
// game's ticks show beyond this is the loop's own doing.
//   sleep_baseline SECONDS   -> one JSON line: ticks, median_ms, p99_ms, worst_ms
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const auto interval = std::chrono::milliseconds(50);
    const auto start = Clock::now();
    auto due = start + interval;
    std::vector<double> late;
    while (due - start <= std::chrono::duration<double>(seconds)) {
        for (;;) {
            const auto now = Clock::now();
            if (now >= due) break;
            const auto us = std::chrono::duration_cast<std::chrono::microseconds>(due - now);
            poll(nullptr, 0, static_cast<int>((us.count() + 999) / 1000));
        }
        late.push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        due += interval;
    }
    if (late.empty()) return 1;
    std::sort(late.begin(), late.end());
    std::printf("{\"ticks\": %zu, \"median_ms\": %.3f, \"p99_ms\": %.3f, \"worst_ms\": %.3f}\n",
                late.size(), late[late.size() / 2], late[(late.size() - 1) * 99 / 100],
                late.back());
    return 0;
}
