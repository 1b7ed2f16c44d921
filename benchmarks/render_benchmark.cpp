// What the damage search costs on the main window's real draw data.
#include <benchmark/benchmark.h>

#include <utility>

#include "gui/render/find_damage.hpp"
#include "gui/render/frame_summary.hpp"
#include "headless_window.hpp"
#include "support/app_access.hpp"

namespace ondalink::bench {
namespace {

struct MainWindow {
  TemporaryDirectory directory;
  App app{services_in(directory)};
  HeadlessWindow window;

  const ImDrawData& frame_with_s_meter(std::uint8_t value) {
    test_support::radio_of(app).s_meter = value;
    window.frame(app);
    return *ImGui::GetDrawData();
  }
};

// Every triangle of a frame hashed and boxed, as after a change of every window.
void BM_WholeFrameSummary(benchmark::State& state) {
  MainWindow main;
  main.frame_with_s_meter(40);
  const ImDrawData& data = main.frame_with_s_meter(40);
  render::FrameSummary nothing_before, summary;
  std::size_t triangles = 0;
  for (auto _ : state) {
    nothing_before.lists.clear();
    render::summarise(data, nothing_before, summary);
    benchmark::DoNotOptimize(summary.lists.data());
  }
  for (const auto& list : summary.lists) triangles += list.triangles.size();
  state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_WholeFrameSummary)->Unit(benchmark::kMicrosecond);

// A frame whose only change is the S-meter: the ImGui frame, its summary and
// the search, as the renderer does them (without drawing).
void BM_SMeterChangeFrame(benchmark::State& state) {
  MainWindow main;
  render::FrameSummary shown, next;
  render::DamageRegion damage;
  std::uint8_t value = 40;
  render::summarise(main.frame_with_s_meter(value), shown, next);
  std::swap(shown, next);
  for (auto _ : state) {
    value = value == 40 ? 140 : 40;
    const ImDrawData& data = main.frame_with_s_meter(value);
    render::summarise(data, shown, next);
    damage.clear();
    benchmark::DoNotOptimize(render::find_damage(shown, next, damage));
    std::swap(shown, next);
  }
  state.counters["pixels"] = static_cast<double>(damage.area());
}
BENCHMARK(BM_SMeterChangeFrame)->Unit(benchmark::kMicrosecond);

// The ImGui frame alone, for comparison.
void BM_SMeterChangeImGuiOnly(benchmark::State& state) {
  MainWindow main;
  std::uint8_t value = 40;
  for (auto _ : state) {
    value = value == 40 ? 140 : 40;
    benchmark::DoNotOptimize(main.frame_with_s_meter(value).CmdListsCount);
  }
}
BENCHMARK(BM_SMeterChangeImGuiOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondalink::bench
