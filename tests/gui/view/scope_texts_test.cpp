/*
 * Checks the exact text the scope's number formatters return for sample values.
 */
#include "gui/view/scope_texts.hpp"

#include <gtest/gtest.h>

namespace ondalink::ui {
namespace {

TEST(ScopeTexts, NumbersTakeTheDecimalCommaOfFrenchText) {
  EXPECT_EQ(half_span_text(25'000), "±25 kHz");
  EXPECT_EQ(half_span_text(2'500), "±2,5 kHz");
  // The second argument sets the decimals: 5'000 gives three, 500 four.
  EXPECT_EQ(axis_text(14'050'000, 5'000), "14,050");
  EXPECT_EQ(axis_text(14'074'500, 500), "14,0745");
  EXPECT_EQ(axis_text(7'100'050, 50), "7,10005");
  EXPECT_EQ(khz_text(6'070'000), "6070 kHz");
  EXPECT_EQ(khz_text(6'070'500), "6070,500 kHz");
  // Levels count half decibels, so 21 reads 10,5; zero takes a plus.
  EXPECT_EQ(ref_level_text(0), "+0,0 dB");
  EXPECT_EQ(ref_level_text(21), "+10,5 dB");
  EXPECT_EQ(ref_level_text(-1), "-0,5 dB");
  EXPECT_EQ(ref_level_text(-40), "-20,0 dB");
}

}  // namespace
}  // namespace ondalink::ui
