// What one wheel step costs with the whole schedule imported: set_frequency and
// its station lists, then the frame that shows them (ImGui, without a renderer).
//
//   wheel_step [schedule file] [steps]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <imgui.h>

#include "headless_window.hpp"
#include "database/eibi_import.hpp"
#include "database/text_encoding.hpp"
#include "app/app.hpp"
#include "gui/view/frame.hpp"
#include "gui/fonts/fonts.hpp"
#include "support/app_access.hpp"

int main(int argc, char** argv) {
  using namespace ondalink;
  using Clock = std::chrono::steady_clock;
  const std::filesystem::path schedule = argc > 1 ? argv[1] : ONDALINK_EIBI_SAMPLE_FILE;
  const int steps = argc > 2 ? std::atoi(argv[2]) : 2000;
  std::ifstream in(schedule, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "no schedule file at %s\n", schedule.c_str());
    return 1;
  }
  const std::string body((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

  const bench::TemporaryDirectory directory;
  const std::filesystem::path database = directory.database();
  db::init_database(database);
  const std::string text = db::decode_schedule_text(body);
  const auto stored = db::replace_schedule(database, db::parse_schedule(text));
  std::printf("schedule: %zu rows\n", stored.stored);

  App app(bench::services_in(directory));
  test_support::radio_of(app).frequency = test_support::radio_of(app).frequency_a = 9'650'000;
  test_support::radio_of(app).vfo_step = 1'000;
  app.select_side_tab(SideTab::Eibi);  // the longest list drawn

  bench::HeadlessWindow window;
  const auto frame = [&] { window.frame(app); };
  frame();
  frame();

  std::vector<double> costs;
  for (int i = 0; i < steps; ++i) {
    // Up and down across the 31 m broadcast band, where the schedule is busiest.
    const std::int64_t direction = (i / 200) % 2 == 0 ? 1 : -1;
    const auto start = Clock::now();
    app.set_frequency(static_cast<std::int64_t>(app.radio().frequency) + direction * 1'000);
    frame();
    costs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }

  std::sort(costs.begin(), costs.end());
  const auto at = [&](double q) { return costs[static_cast<std::size_t>(q * (costs.size() - 1))]; };
  std::printf("wheel step over %d steps: median %.3f ms, p99 %.3f ms, max %.3f ms\n", steps, at(0.5), at(0.99),
              costs.back());
}
