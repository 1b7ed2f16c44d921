// Cost of one interface frame, without a renderer: the state steps alone, and
// the whole frame as drawn by ImGui.
#include <benchmark/benchmark.h>
#include <imgui.h>
#include <malloc.h>

#include "headless_window.hpp"
#include "app/app.hpp"
#include "comm/channel_link.hpp"
#include "gui/view/frame.hpp"
#include "gui/fonts/fonts.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {


void BM_ApplyEventBatch(benchmark::State& state) {
  const bench::TemporaryDirectory directory;
  App app(bench::services_in(directory));
  test_support::radio_of(app).last_local_change = {};
  const auto batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto [tx, rx] = make_channel<RadioEvent>();
    app.take_link(std::make_unique<ChannelLink>(Sender<RadioCommand>(), std::move(rx)));
    for (int i = 0; i < batch; ++i) {
      tx.send(i % 2 ? RadioEvent{evt::Meter{0x02, static_cast<std::uint8_t>(i)}}
                    : RadioEvent{evt::Frequency{7'000'000u + static_cast<std::uint64_t>(i)}});
    }
    state.ResumeTiming();
    benchmark::DoNotOptimize(app.begin_frame());
  }
  state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_ApplyEventBatch)->Arg(1)->Arg(25)->Arg(100);

void BM_HeadlessFrame(benchmark::State& state) {
  const bench::TemporaryDirectory directory;
  bench::HeadlessWindow window;
  App app(bench::services_in(directory));
  for (auto _ : state) {
    window.frame(app);
    benchmark::DoNotOptimize(ImGui::GetDrawData());
  }
}
BENCHMARK(BM_HeadlessFrame);

// Heap in use, the blocks malloc maps on their own (the atlas texture) included.
double heap_in_use_mib() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd) / (1024.0 * 1024.0);
}

// Also reports what the loaded fonts keep on the heap, and the atlas texture size.
void BM_FontLoad(benchmark::State& state) {
  const float pixel_scale = static_cast<float>(state.range(0)) / 100.0f;
  for (auto _ : state) {
    const double heap_before = heap_in_use_mib();
    ImFontAtlas atlas;
    const ui::FontLibrary fonts = ui::FontLibrary::load(atlas, pixel_scale);
    benchmark::DoNotOptimize(fonts.body());
    state.counters["heap_MiB"] = heap_in_use_mib() - heap_before;
    state.counters["fonts"] = atlas.Fonts.Size;
    state.counters["atlas_w"] = atlas.TexWidth;
    state.counters["atlas_h"] = atlas.TexHeight;
  }
}
BENCHMARK(BM_FontLoad)->Arg(100)->Arg(200)->ArgName("pixel_scale_percent")->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ondalink
