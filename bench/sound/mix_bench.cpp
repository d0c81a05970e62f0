// What the mixer costs: one second of 44100 Hz stereo output with all 13 sounds of the bank
// playing at once (each looping, so that none drops out). "core%" is the share of one core
// that mixing in real time takes: the time per second of output, as a percentage.
//   build-*/bench/sound/sound_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/dsound/device.h"
#include "platform/rtl/stream.h"
#include "platform/ui/component.h"
#include "sound/KitSnd.h"
#include "sound/kitslib.h"

namespace {

// periodFrames: how much the output asks for at a time (512 is the SDL end's period).
void MixOneSecond(benchmark::State& state) {
    const auto periodFrames = static_cast<std::size_t>(state.range(0));
    std::ifstream in(VOSTREL_SOUNDBANK_PATH, std::ios::binary);
    std::vector<std::uint8_t> bank(std::istreambuf_iterator<char>(in), {});
    ds::SetDeviceFactory(ds::SilentDevice());
    ui::Component owner(nullptr);
    TKitAudio audio(&owner);
    TKitSoundLib library(&owner);
    rtl::SpanStream stream(bank);
    library.Sounds().ReadData(stream);
    audio.SetSoundLibrary(&library);
    audio.Loaded();
    for (int i = 0; i < audio.BufferCount(); ++i)
        audio.Sound(i).DirectSoundBuffer()->Play(0, 0, ds::DSBPLAY_LOOPING);

    std::vector<std::int16_t> out(2 * periodFrames);
    const auto began = std::chrono::steady_clock::now();
    for (auto _ : state) {
        for (std::size_t done = 0; done < ds::kMixRate; done += periodFrames) {
            audio.DirectSound()->Mix(out.data(), periodFrames);
            benchmark::DoNotOptimize(out.data());
        }
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - began;
    state.counters["core%"] = 100.0 * spent.count() / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * ds::kMixRate);
    ds::ResetDeviceFactory();
}
BENCHMARK(MixOneSecond)->Arg(512)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
