/*
 * Renders half a second of receiver sound for one tuning and mode, then judges it by its loudest
 * sample and its zero-crossing pitch. Both carriers are on the air in each case, so a row also
 * checks that the one not expected stays out of the result.
 */
#include "sim_sound.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "support/sound_analysis.hpp"

namespace ondalink::sim {
namespace {

double peak(const std::vector<float>& samples) {
  double high = 0.0;
  for (const float s : samples) high = std::max(high, static_cast<double>(std::fabs(s)));
  return high;
}

std::vector<float> heard(std::uint64_t tuned_hz, Mode mode, const std::vector<SimScope::Carrier>& carriers) {
  SimSound sound;
  std::vector<float> samples(SimSound::kRate / 2);
  sound.fill(samples, tuned_hz, mode, carriers);
  return samples;
}

TEST(SimSound, ABroadcastInAmIsItsOwnToneAndOtherwiseTheBandIsNoise) {
  const std::vector<SimScope::Carrier> on_air = {{9'420'000, 60, 5'000}, {9'425'000, 60, 5'000}};
  EXPECT_EQ(SimSound::station_pitch_hz(9'420'000), 400.0);
  // The last kHz digit sets the tone: 9425 ends in 5, so 400 + 5 * 100 = 900 Hz.
  EXPECT_EQ(SimSound::station_pitch_hz(9'425'000), 900.0);
  struct Case {
    std::uint64_t tuned_hz;
    Mode mode;
    double pitch_hz;  // 0: noise alone
  };
  // A beat is the distance from tuning to carrier: 9425000 - 9424300 = 700 Hz for the CW row.
  const Case cases[] = {
      {9'420'000, Mode::Am, 400.0},
      {9'425'000, Mode::Am, 900.0},
      {9'421'000, Mode::Am, 400.0},  // within the passband
      {9'440'000, Mode::Am, 0.0},
      {9'419'000, Mode::Usb, 1'000.0},  // the carrier's beat
      {9'421'000, Mode::Lsb, 1'000.0},
      {9'421'000, Mode::Usb, 0.0},  // the carrier is on the other sideband
      {9'424'300, Mode::Cw, 700.0},
  };
  for (const Case& c : cases) {
    const auto samples = heard(c.tuned_hz, c.mode, on_air);
    if (c.pitch_hz == 0.0) {
      // Noise has no steady pitch, so these rows check loudness alone.
      EXPECT_LT(peak(samples), 2 * SimSound::kNoiseLevel) << c.tuned_hz;
    } else {
      EXPECT_NEAR(test_support::zero_crossing_pitch_hz(samples, SimSound::kRate), c.pitch_hz, 5.0) << c.tuned_hz;
      EXPECT_GT(peak(samples), SimSound::kStationLevel * 0.9) << c.tuned_hz;
    }
  }
}

}  // namespace
}  // namespace ondalink::sim
