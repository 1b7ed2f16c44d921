// Cost of one interface frame, without a renderer: the state steps alone, and
// the whole frame as drawn by ImGui.
#include <benchmark/benchmark.h>
#include <imgui.h>

#include "headless_window.hpp"
#include "gui/app/state/app.hpp"
#include "gui/app/view/fonts.hpp"
#include "gui/app/view/frame.hpp"

namespace ondalink {
namespace {


void BM_ApplyEventBatch(benchmark::State& state) {
  const bench::TemporaryDirectory directory;
  App app(bench::services_in(directory));
  app.radio.last_local_change = {};
  const auto batch = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto [tx, rx] = make_channel<RadioEvent>();
    app.event_rx = std::move(rx);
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

void BM_FontLoad(benchmark::State& state) {
  for (auto _ : state) {
    ImFontAtlas atlas;
    const ui::FontLibrary fonts = ui::FontLibrary::load(atlas, 1.0f);
    benchmark::DoNotOptimize(fonts.body());
  }
}
BENCHMARK(BM_FontLoad)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace ondalink
