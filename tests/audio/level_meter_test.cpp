/*
 * Turns sample blocks into a peak in decibels relative to full scale, first for a single block,
 * then over a sliding window of blocks. Both read kSilenceDbfs when there is nothing to measure,
 * so callers get a number and not minus infinity.
 */
#include "audio/level_meter.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace ondalink::audio {
namespace {

TEST(PeakDbfs, ThePeakBelowFullScaleNeverUnderTheFloor) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    std::vector<float> samples;
    float dbfs;
  };
  const Case cases[] = {
      {{}, kSilenceDbfs},
      {{0.0f, 0.0f}, kSilenceDbfs},
      {{0.1f, -0.5f, 0.25f}, -6.0206f},
      {{-1.0f}, 0.0f},
      {{2.0f}, 6.0206f},  // clipped input reads above full scale
      {{1e-6f}, kSilenceDbfs},
      {{nan, 0.5f}, -6.0206f},
  };
  for (const Case& c : cases) EXPECT_NEAR(peak_dbfs(c.samples), c.dbfs, 1e-3) << c.samples.size();
}

TEST(PeakWindow, HoldsTheLoudestOfTheLastBlocks) {
  PeakWindow window(3);
  EXPECT_EQ(window.dbfs(), kSilenceDbfs);
  const std::vector<float> loud{0.5f}, quiet{0.05f};
  window.take(loud);
  window.take(quiet);
  window.take(quiet);
  EXPECT_NEAR(window.dbfs(), -6.0206f, 1e-3);
  // With room for three blocks, this fourth one pushes out the 0.5. What remains peaks at 0.05,
  // and 20·log10(0.05) = -26.0206.
  window.take(quiet);  // the loud block has gone by
  EXPECT_NEAR(window.dbfs(), -26.0206f, 1e-3);
}

}  // namespace
}  // namespace ondalink::audio
