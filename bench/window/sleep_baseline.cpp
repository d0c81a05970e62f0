// How late a thread that only sleeps wakes up on this machine: a sleep to each next 50 ms due
// time on the monotonic clock, the best a bare thread can do. What the game's ticks show
// beyond this is the loop's own doing.
//   sleep_baseline SECONDS   -> one JSON line: ticks, median_ms, p99_ms, worst_ms
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

int main(int argc, char** argv) {
    using Clock = std::chrono::steady_clock;
    const double seconds = argc > 1 ? std::atof(argv[1]) : 60.0;
    const auto interval = std::chrono::milliseconds(50);
    const auto start = Clock::now();
    auto due = start + interval;
    std::vector<double> late;
    while (due - start <= std::chrono::duration<double>(seconds)) {
        std::this_thread::sleep_until(due);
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
