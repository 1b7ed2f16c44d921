/*
 * Compares the meter conversions with known pairs of raw byte and physical value, then checks that
 * gains survive being printed and read back.
 */
#include "net/rigctl/meter_scales.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace ondalink::rigctl {
namespace {

TEST(MeterScales, StrengthAtItsCalibrationPointsAndBetween) {
  // A straight line from 120 to 241 gives 29.75 at 180, so the expected 30 needs rounding to
  // nearest. Above 241 the result stays at 60.
  const std::pair<int, int> cases[] = {{0, -54}, {60, -27}, {120, 0}, {180, 30}, {241, 60}, {255, 60}};
  for (const auto& [raw, db] : cases) EXPECT_EQ(strength_db(static_cast<std::uint8_t>(raw)), db) << raw;
}

TEST(MeterScales, FloatMetersAtTheirCalibrationPoints) {
  struct Case {
    // A function pointer lets one table cover all the scales that return a double.
    double (*scale)(std::uint8_t);
    int raw;
    double value;
  };
  const Case cases[] = {
      {power_fraction, 0, 0.0},      {power_fraction, 143, 0.5},    {power_fraction, 213, 1.0},
      {power_fraction, 255, 1.0},    {power_watts, 143, 50.0},      {power_watts, 213, 100.0},
      {drain_volts, 0, 0.0},         {drain_volts, 13, 10.0},       {drain_volts, 127, 13.0},
      {drain_volts, 241, 16.0},      {drain_volts, 255, 16.0},      {drain_amperes, 0, 0.0},
      {drain_amperes, 97, 10.0},     {drain_amperes, 146, 15.0},    {drain_amperes, 241, 25.0},
      {drain_amperes, 255, 25.0},    {swr_ratio, 0, 1.0},
      {swr_ratio, 24, 1.25},         {swr_ratio, 48, 1.5},          {swr_ratio, 80, 2.0},
      {swr_ratio, 120, 3.0},         {swr_ratio, 160, 4.0},         {alc_fraction, 0, 0.0},
      {alc_fraction, 60, 0.5},       {alc_fraction, 120, 1.0},      {alc_fraction, 200, 1.0},
      {compression_db, 0, 0.0},      {compression_db, 130, 15.0},   {compression_db, 241, 30.0},
      {compression_db, 255, 30.0},   {gain_fraction, 0, 0.0},       {gain_fraction, 255, 1.0},
  };
  // The tolerance only absorbs floating-point error.
  for (const Case& c : cases) EXPECT_NEAR(c.scale(static_cast<std::uint8_t>(c.raw)), c.value, 1e-9) << c.raw;
}

TEST(MeterScales, GainsRoundTripThroughTheirPrintedForm) {
  for (int raw = 0; raw <= 255; ++raw) {
    // Six decimals is the printed form. Raw 2 prints as 0.007843, which times 255 is 1.999965, so
    // gain_raw has to round; cutting off would give 1.
    const double printed = std::round(gain_fraction(static_cast<std::uint8_t>(raw)) * 1e6) / 1e6;
    EXPECT_EQ(gain_raw(printed), raw);
  }
  // Half of 255 is 127.5, which rounds up. Values just outside 0 to 1 are refused, not clamped.
  EXPECT_EQ(gain_raw(0.5), 128);
  EXPECT_EQ(gain_raw(-0.001), std::nullopt);
  EXPECT_EQ(gain_raw(1.001), std::nullopt);
}

}  // namespace
}  // namespace ondalink::rigctl
