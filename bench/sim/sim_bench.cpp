// How fast the headless game plays, and what painting costs.
//   build-*/bench/sim/sim_bench
// virtual_s_per_s: seconds of game time played per second of wall time.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/sim/session.h"

namespace {

// The game reads its high-score file from the current directory: play in an empty one.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vostrel-bench-XXXXXX");
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~ScratchDir() {
        std::filesystem::current_path(old_);
        std::filesystem::remove_all(path_);
    }

  private:
    std::filesystem::path old_, path_;
};

// Two minutes of attract mode.
std::vector<std::string> AttractScript() { return {"wait 120000"}; }

// A game of about two minutes: steering, drops from keyboard and mouse, sky shots.
std::vector<std::string> GameScript() {
    std::vector<std::string> lines = {"menu New1"};
    for (int round = 0; round < 60; ++round) {
        lines.push_back(round % 2 ? "keyup 37" : "keyup 39");
        lines.push_back("wait 400");
        lines.push_back("keyup 32");
        lines.push_back("wait 600");
        lines.push_back("click " + std::to_string(100 + 11 * round) + " 350");
        lines.push_back("wait 500");
        lines.push_back("click 400 120");
        lines.push_back("wait 500");
    }
    return lines;
}

std::uint64_t ScriptMs(const std::vector<std::string>& lines) {
    std::uint64_t ms = 0;
    for (const std::string& line : lines)
        if (line.starts_with("wait ")) ms += std::stoull(line.substr(5));
    return ms;
}

void PlayScript(benchmark::State& state, const std::vector<std::string>& lines) {
    ScratchDir dir;
    std::ostringstream out;
    double virtualSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto session = std::make_unique<sim::SimSession>(sim::Options{}, out);
        state.ResumeTiming();
        for (const std::string& line : lines) session->Execute(line);
        virtualSeconds += static_cast<double>(ScriptMs(lines)) / 1000.0;
        state.PauseTiming();
        session.reset();
        state.ResumeTiming();
    }
    state.counters["virtual_s_per_s"] =
        benchmark::Counter(virtualSeconds, benchmark::Counter::kIsRate);
}

void BM_SimAttractMode(benchmark::State& state) { PlayScript(state, AttractScript()); }
BENCHMARK(BM_SimAttractMode)->Unit(benchmark::kMillisecond);

void BM_SimGame(benchmark::State& state) { PlayScript(state, GameScript()); }
BENCHMARK(BM_SimGame)->Unit(benchmark::kMillisecond);

// The whole 1024 x 768 window painted from the controls.
void BM_PaintAll(benchmark::State& state) {
    ScratchDir dir;
    std::ostringstream out;
    sim::SimSession session(sim::Options{}, out);
    session.Execute("menu New1");
    session.Execute("wait 1000");
    for (auto _ : state) {
        session.App().PaintAll();
        benchmark::DoNotOptimize(session.App().Frame().pixels.data());
    }
}
BENCHMARK(BM_PaintAll)->Unit(benchmark::kMicrosecond);

// Beside it: copying the same bytes, the least a whole repaint can cost.
void BM_FrameMemcpy(benchmark::State& state) {
    ScratchDir dir;
    std::ostringstream out;
    sim::SimSession session(sim::Options{}, out);
    const ui::FramePixels from = session.App().Frame().pixels;
    std::vector<std::uint32_t> to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof from[0]);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(from.size() * 4));
}
BENCHMARK(BM_FrameMemcpy)->Unit(benchmark::kMicrosecond);

// What one timer tick leaves to repaint: in a running game (arg 1), and in attract mode
// before the first game (arg 0).
void BM_RepaintAfterTick(benchmark::State& state) {
    ScratchDir dir;
    std::ostringstream out;
    sim::SimSession session(sim::Options{}, out);
    // Changes followed as the real window follows them.
    session.App().KeepChangedRects(true);
    if (state.range(0) == 1) session.Execute("menu New1");
    session.Execute("wait 1000");
    session.App().Repaint();
    for (auto _ : state) {
        state.PauseTiming();
        // To the next due time: one tick (or the ticks due together at it).
        std::uint64_t next = session.App().NextDue().value_or(session.Now() + 10);
        session.Wait(next - session.Now());
        state.ResumeTiming();
        session.App().Repaint();
    }
}
BENCHMARK(BM_RepaintAfterTick)->ArgName("game")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
