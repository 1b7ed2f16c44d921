/*
 * Pins the conversions behind the display: frequencies and tuning steps to text and digit
 * positions, meter readings to text, segments and colours, and a frequency to the bands that
 * contain it. The tests call free functions with fixed values and share no variables. Many of the
 * values sit at limits, where rounding, clamping or an absent result shows.
 */
#include <gtest/gtest.h>

#include "app/band_plan.hpp"
#include "app/meter_scales.hpp"
#include "app/tuning_steps.hpp"

namespace ondalink {
namespace {

TEST(TuningSteps, NamesDigitsAndDottedFrequencies) {
  EXPECT_EQ(dotted_frequency(14'074'000), "14.074.000");
  EXPECT_EQ(dotted_frequency(7'100'000), "07.100.000");
  EXPECT_EQ(dotted_frequency(30'000), "00.030.000");
  EXPECT_EQ(dotted_frequency(123'456'789), "12.345.6789") << "points stay before the third and sixth characters";
  EXPECT_EQ(step_name(1), "1 Hz");
  EXPECT_EQ(step_name(1'000'000), "1 MHz");
  EXPECT_EQ(step_name(5'000), "Custom");
  // Digits count from 0 at the left of an eight-digit frequency, so a step of 10^n sits at 7 - n:
  // 1'000 gives 7 - 3 = 4. Step 0 has no logarithm and gets the last digit; 100 MHz would be digit
  // -1, so there is none.
  EXPECT_EQ(step_digit(1'000), 4);
  EXPECT_EQ(step_digit(5'000), 3) << "log10 rounds to 4: the 10 kHz digit";
  EXPECT_EQ(step_digit(1), 7);
  EXPECT_EQ(step_digit(0), 7);
  EXPECT_EQ(step_digit(100'000'000), std::nullopt);
  EXPECT_EQ(step_of_digit(1), 1'000'000u);
  EXPECT_EQ(step_of_digit(7), 1u);
  EXPECT_EQ(step_of_digit(8), std::nullopt);
  // The second argument is the number of digits: with nine, the leftmost is worth 10^8 Hz.
  EXPECT_EQ(step_of_digit(0, 9), 100'000'000u);
}

TEST(MeterScales, TextsOnTheRadiosOwnScale) {
  struct Case {
    MeterKindShown kind;
    std::uint8_t reading;
    const char* text;
  };
  // S1 begins at 13 and 117, or 9 * 13, is S9. From 120 the decibels climb to 60 at 241: 160 gives
  // 40 * 60 / 121 = 19.8, shown as 20. SWR 100 lies halfway between 80 and 120, hence 2.5.
  const Case cases[] = {
      {MeterKindShown::SMeter, 0, "S0"},         {MeterKindShown::SMeter, 12, "S0"},
      {MeterKindShown::SMeter, 13, "S1"},        {MeterKindShown::SMeter, 117, "S9"},
      {MeterKindShown::SMeter, 119, "S9"},       {MeterKindShown::SMeter, 120, "S9 +0dB"},
      {MeterKindShown::SMeter, 121, "S9 +0dB"},  {MeterKindShown::SMeter, 160, "S9 +20dB"},
      {MeterKindShown::SMeter, 241, "S9 +60dB"}, {MeterKindShown::Power, 0, "0W"},
      {MeterKindShown::Power, 143, "50W"},       {MeterKindShown::Power, 213, "100W"},
      {MeterKindShown::Power, 255, "100W"},      {MeterKindShown::Power, 72, "25W"},
      {MeterKindShown::Swr, 0, "1.0"},           {MeterKindShown::Swr, 48, "1.5"},
      {MeterKindShown::Swr, 80, "2.0"},          {MeterKindShown::Swr, 120, "3.0"},
      {MeterKindShown::Swr, 121, ">3.0"},        {MeterKindShown::Swr, 100, "2.5"},
      {MeterKindShown::Alc, 60, "50%"},          {MeterKindShown::Alc, 200, "100%"},
      {MeterKindShown::Compression, 0, "0dB"},   {MeterKindShown::Compression, 130, "15dB"},
      {MeterKindShown::Compression, 241, "30dB"},
  };
  // Without the cast the std::uint8_t would be printed as a character.
  for (const Case& c : cases) EXPECT_EQ(meter_text(c.kind, c.reading), c.text) << int(c.reading);
}

TEST(MeterScales, SegmentsAndColours) {
  EXPECT_EQ(lit_segments(0, 241), 0);
  // 120 * 24 / 241 is 11.95, so the count is rounded; cutting it off would give 11.
  EXPECT_EQ(lit_segments(120, 241), 12);
  EXPECT_EQ(lit_segments(241, 241), 24);
  EXPECT_EQ(lit_segments(255, 120), 24);
  int green = 0, yellow = 0, red = 0;
  for (int i = 0; i < kMeterSegments; ++i) {
    const Rgba c = segment_colour(i, true);
    green += c == Rgba{0, 230, 118, 255};
    yellow += c == Rgba{255, 215, 0, 255};
    red += c == Rgba{255, 40, 40, 255};
  }
  // The three counts add up to the 24 segments of a full meter, leaving none for another colour.
  EXPECT_EQ(std::tuple(green, yellow, red), std::tuple(14, 6, 4));
  EXPECT_EQ(segment_colour(0, false), (Rgba{10, 45, 25, 255}));
  EXPECT_EQ(s_meter_colour(0), (Rgba{0, 230, 118, 255}));
  EXPECT_EQ(s_meter_colour(241), (Rgba{255, 0, 40, 255}));
  EXPECT_EQ(s_meter_colour(255), (Rgba{255, 0, 40, 255}));
  const Rgba middle = s_meter_colour(121);  // just past half scale
  EXPECT_EQ(middle.r, 255);
  EXPECT_GT(middle.g, 200);
}

TEST(BandPlan, LitRangesIncludeBothEnds) {
  const auto lit_at = [](std::uint64_t hz) {
    std::vector<std::string_view> lit;
    for (const Band& band : band_plan()) {
      if (band.contains(hz)) lit.push_back(band.label);
    }
    return lit;
  };
  // Ranges may overlap: 3.5 MHz lights two bands, compared in plan order.
  EXPECT_EQ(lit_at(3'500'000), (std::vector<std::string_view>{"80m", "88m"}));
  EXPECT_EQ(lit_at(27'555'000), (std::vector<std::string_view>{"11m DX"}));
  EXPECT_EQ(lit_at(29'700'000), (std::vector<std::string_view>{"10m"}));
  // One hertz past the upper end of 10m, which itself still counts as inside.
  EXPECT_TRUE(lit_at(29'700'001).empty());
  EXPECT_EQ(band_plan().size(), 15u);
}

}  // namespace
}  // namespace ondalink
