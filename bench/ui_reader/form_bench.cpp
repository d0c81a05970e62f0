// What reading the form costs at start-up: parsing the baked description (1.4 MB, most of it
// the sound bank in hex), and building the whole form from it, pictures, bank and audio
// start-up included.
#include <benchmark/benchmark.h>

#include <string_view>

#include "game/Form1.h"
#include "platform/dsound/device.h"
#include "platform/host/desktop/ttf_text_renderer.h"
#include "platform/host/headless/headless_host.h"
#include "platform/rtl/resources.h"
#include "platform/ui/reader/dfm_parser.h"
#include "tests/support/bmp.h"

namespace {

std::string_view Description() {
    auto bytes = rtl::FindResource("Form1.dfm");
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

void BM_ParseForm1(benchmark::State& state) {
    std::string_view text = Description();
    for (auto _ : state) {
        ui::DfmObject tree = ui::ParseDfm(text);
        benchmark::DoNotOptimize(tree);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseForm1)->Unit(benchmark::kMillisecond);

void BM_LoadForm1(benchmark::State& state) {
    ds::SetDeviceFactory(ds::SilentDevice());
    host::HeadlessHost host;
    host::TtfTextRenderer text;
    ui::Application app(host, text, host::DecodeBmp);
    for (auto _ : state) {
        TForm1 form(app);
        LoadForm1(form);
        benchmark::DoNotOptimize(form.Components().size());
    }
    ds::ResetDeviceFactory();
}
BENCHMARK(BM_LoadForm1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
