// VOSTREL_TRACE_TIMERS=FILE: every tick's timer, interval, due and fired time and the ticks a
// late one left out, written when the application ends; nothing at all without it.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "platform/ui/timer.h"
#include "scene.h"

namespace {

class TraceFile {
  public:
    TraceFile()
        : path_(std::filesystem::temp_directory_path() /
                ("vostrel-trace-" + std::to_string(::getpid()))) {
        std::filesystem::remove(path_);
    }
    ~TraceFile() {
        ::unsetenv("VOSTREL_TRACE_TIMERS");
        std::filesystem::remove(path_);
    }
    const std::filesystem::path& Path() const { return path_; }
    std::string Read() const {
        std::ifstream in(path_);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::filesystem::path path_;
};

// Ticks of "Boat" (40 ms) and "Sub" (50 ms); the loop wakes on time at first, then 130 ms late.
void PlayTicks() {
    auto s = std::make_unique<Scene>();
    for (auto [name, interval] : {std::pair{"Boat", 40u}, std::pair{"Sub", 50u}}) {
        auto* t = s->form.Own(std::make_unique<ui::Timer>(&s->form));
        t->SetName(name);
        t->SetInterval(interval);
    }
    s->Start();
    for (std::uint64_t now : {40, 50, 80}) {
        s->host.now = now;
        s->app.RunTimersUntil(now);
    }
    s->host.now = 250;  // Boat due at 120, Sub at 100: both fire once, late
    s->app.RunTimersUntil(250);
}

TEST(TimerTrace, EveryTickIsWrittenWhenTheApplicationEnds) {
    TraceFile file;
    ::setenv("VOSTREL_TRACE_TIMERS", file.Path().c_str(), 1);
    PlayTicks();
    EXPECT_EQ(file.Read(),
              "timer interval_ms due_us fired_us skipped\n"
              "Boat 40 40000 40000 0\n"
              "Sub 50 50000 50000 0\n"
              "Boat 40 80000 80000 0\n"
              "Sub 50 100000 250000 3\n"
              "Boat 40 120000 250000 3\n");
}

TEST(TimerTrace, NothingIsWrittenWithoutTheVariable) {
    TraceFile file;
    ::unsetenv("VOSTREL_TRACE_TIMERS");
    PlayTicks();
    EXPECT_FALSE(std::filesystem::exists(file.Path()));
}

}  // namespace
