/*
 * Checks the parts of the scope that work on plain values: the axis between frequencies and
 * positions, the placing of labels, the store of sweeps with its held peaks, and the waterfall
 * colours. Each test builds its own input and compares with worked results, so no state passes
 * from one to the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scope/label_layout.hpp"
#include "scope/scope_geometry.hpp"
#include "scope/sweep_history.hpp"
#include "scope/waterfall_palette.hpp"

namespace ondalink::scope {
namespace {

TEST(ScopeAxis, FrequenciesAndPositionsMeet) {
  const ScopeAxis axis{14'049'000, 14'099'000, 100.0f, 500.0f};
  struct Case {
    float x;
    std::uint64_t hz;
  };
  // 500 units of width show 50 kHz, or 100 Hz each: 350 lies 250 units in, hence 25 kHz above the
  // low edge. Positions outside, such as 40 and 900, are clamped to the edges.
  for (const Case& c : {Case{100.0f, 14'049'000}, Case{600.0f, 14'099'000}, Case{350.0f, 14'074'000},
                        Case{40.0f, 14'049'000}, Case{900.0f, 14'099'000}}) {
    EXPECT_EQ(axis.frequency_at(c.x), c.hz) << c.x;
  }
  EXPECT_FLOAT_EQ(*axis.x_of(14'074'000), 350.0f);
  // This direction does not clamp: 1 Hz outside the axis gives nothing.
  EXPECT_FALSE(axis.x_of(14'048'999));
  EXPECT_FALSE(axis.x_of(14'099'001));
  EXPECT_EQ(tick_spacing(50'000, 10), 5'000u);
  // 1 MHz in 8 parts is 125 kHz, taken up to the next round step, 200 kHz.
  EXPECT_EQ(tick_spacing(1'000'000, 8), 200'000u);
  EXPECT_EQ(tick_spacing(5'000, 6), 1'000u);
}

// A placed label names its candidate by index, and the width comes from there.
std::vector<std::pair<float, float>> spans(const std::vector<LabelCandidate>& candidates,
                                           const std::vector<PlacedLabel>& placed, int row) {
  std::vector<std::pair<float, float>> out;
  for (const PlacedLabel& p : placed) {
    if (p.row == row) out.push_back({p.left, p.left + candidates[p.candidate].width});
  }
  return out;
}

TEST(LabelLayout, NoOverlapsAndTheStrongestFirst) {
  struct Case {
    std::string name;
    std::vector<LabelCandidate> candidates;
    int rows;
    std::vector<std::size_t> shown;  // candidates placed, in order
  };
  // A label wider than the 400 available is dropped whatever its strength, which leaves room for a
  // weaker one. Among equals the earlier wins, as the dense band shows. In "apart" the strengths
  // rise yet 0, 1, 2 is expected, so the result is not sorted by strength.
  const std::vector<Case> cases = {
      {"apart", {{50, 40, 10}, {150, 40, 20}, {250, 40, 30}}, 1, {0, 1, 2}},
      {"crowded, one row: the strongest wins", {{100, 60, 10}, {110, 60, 90}, {120, 60, 50}}, 1, {1}},
      {"crowded, two rows", {{100, 60, 10}, {110, 60, 90}, {120, 60, 50}}, 2, {1, 2}},
      {"at the edges, shifted inwards", {{0, 60, 10}, {400, 60, 10}}, 1, {0, 1}},
      {"wider than the scope", {{200, 500, 99}, {200, 40, 1}}, 1, {1}},
      {"a dense band", std::vector<LabelCandidate>(30, LabelCandidate{200, 50, 5}), 2, {0, 1}},
  };
  for (const Case& c : cases) {
    const auto placed = place_labels(c.candidates, 0.0f, 400.0f, c.rows, 4.0f);
    std::vector<std::size_t> shown;
    for (const PlacedLabel& p : placed) {
      shown.push_back(p.candidate);
      EXPECT_GE(p.left, 0.0f) << c.name;
      EXPECT_LE(p.left + c.candidates[p.candidate].width, 400.0f) << c.name;
    }
    EXPECT_EQ(shown, c.shown) << c.name;
    for (int row = 0; row < c.rows; ++row) {
      auto row_spans = spans(c.candidates, placed, row);
      // Sorted from left to right, so that comparing neighbours is enough to find an overlap.
      std::sort(row_spans.begin(), row_spans.end());
      for (std::size_t i = 1; i < row_spans.size(); ++i) {
        EXPECT_LE(row_spans[i - 1].second + 4.0f, row_spans[i].first) << c.name << " row " << row;
      }
    }
  }
}

TEST(SpectrumHistory, KeepsRowsInARingAndPeaksThatFall) {
  SpectrumHistory history;
  ScopeSweep sweep{ScopeMode::Centre, 14'049'000, 14'099'000, false, std::vector<std::uint8_t>(kSweepPoints, 10)};
  sweep.points[7] = 100;
  history.add(sweep);
  sweep.points[7] = 10;
  for (int i = 0; i < 10; ++i) history.add(sweep);
  EXPECT_FLOAT_EQ(history.peaks()[7], 100.0f - 10 * kPeakDecayPerSweep);
  // slot() counts back from the newest sweep, so 10 is the first of the eleven, the one with the
  // peak.
  EXPECT_EQ(history.row_at_slot(history.slot(10))[7], 100);
  EXPECT_EQ(history.row_at_slot(history.slot(0))[7], 10);

  for (std::size_t i = 0; i < kWaterfallRows; ++i) history.add(sweep);
  // The ring is full: rows() stops growing while total() goes on counting.
  EXPECT_EQ(history.rows(), kWaterfallRows);
  EXPECT_EQ(history.total(), 11 + kWaterfallRows);

  sweep.low_hz += 1'000;  // tuned: the held peaks no longer stand where they were
  sweep.high_hz += 1'000;
  sweep.points[7] = 30;
  history.add(sweep);
  EXPECT_FLOAT_EQ(history.peaks()[7], 30.0f);

  history.clear();
  EXPECT_TRUE(history.empty());
  EXPECT_EQ(history.rows(), 0u);
  EXPECT_EQ(history.total(), 12 + kWaterfallRows) << "a reader still knows how far it got";

  sweep.points.pop_back();
  history.add(sweep);
  EXPECT_TRUE(history.empty()) << "a short sweep is not taken";
}

TEST(WaterfallPalette, RunsFromDarkBlueThroughYellowToRed) {
  const auto rgb = [](std::uint32_t pixel) {
    // Reads the pixel byte by byte in memory order, so the test fixes the layout red, green, blue,
    // alpha whatever the machine's byte order.
    const auto* b = reinterpret_cast<const std::uint8_t*>(&pixel);
    return std::vector<int>{b[0], b[1], b[2], b[3]};
  };
  const auto floor = rgb(waterfall_colour(0));
  EXPECT_LT(floor[0], 20);
  EXPECT_LT(floor[1], 20);
  EXPECT_GT(floor[2], floor[0]);
  const auto yellow = rgb(waterfall_colour(static_cast<std::uint8_t>(0.66 * kSweepMaxValue)));
  EXPECT_GT(yellow[0], 200);
  EXPECT_GT(yellow[1], 200);
  EXPECT_LT(yellow[2], 80);
  const auto top = rgb(waterfall_colour(kSweepMaxValue));
  EXPECT_GT(top[0], 200);
  EXPECT_LT(top[1], 60);
  EXPECT_EQ(top[3], 255);
}

}  // namespace
}  // namespace ondalink::scope
