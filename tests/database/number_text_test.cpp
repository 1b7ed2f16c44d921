/*
 * Fixes which texts count as numbers and what they turn into, at the edges where parsers tend to
 * differ. Decimal texts become doubles, kilohertz become whole hertz, and integer texts must fit
 * the type asked for. A refused text gives an empty optional, whereas khz_to_hz has a result for
 * every input tried here, NaN and infinities included.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "database/number_text.hpp"

namespace ondalink::db {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

TEST(DecimalNumber, AcceptsExactlyTheSignedDecimalAndWordSyntax) {
  struct Case {
    std::string_view text;
    std::optional<double> value;
  };
  // A value out of range is not a refusal: too large gives infinity, too small gives zero, even
  // when the exponent itself has twenty digits. Blanks, separators, units and cut-off words such
  // as "infinit" are refused, since the whole text must match.
  const Case cases[] = {
      {"6070", 6070.0},     {"6070.5", 6070.5}, {"+6070", 6070.0}, {"-5", -5.0},     {"5.", 5.0},
      {".5", 0.5},          {"6.07e3", 6070.0}, {"6.07E+3", 6070.0}, {"7e-1", 0.7}, {"007", 7.0},
      {"1e400", INFINITY},  {"-1e400", -INFINITY}, {"1e-400", 0.0}, {"0.000001e-400", 0.0},
      {"1e99999999999999999999", INFINITY},
      {"", std::nullopt},   {".", std::nullopt},   {"+", std::nullopt},  {"e3", std::nullopt},
      {"1e", std::nullopt}, {"1e+", std::nullopt}, {" 6070", std::nullopt}, {"6070 ", std::nullopt},
      {"6,070", std::nullopt}, {"0x10", std::nullopt}, {"1_000", std::nullopt}, {"--5", std::nullopt},
      {"+-5", std::nullopt}, {"6070kHz", std::nullopt}, {"abc", std::nullopt}, {"in", std::nullopt},
      {"infinit", std::nullopt}, {"nan(1)", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_decimal_number(c.text), c.value) << '"' << c.text << '"';
  }
}

TEST(DecimalNumber, WordsInAnyCase) {
  for (const std::string_view word : {"inf", "INF", "Infinity", "+iNfInItY"}) {
    EXPECT_EQ(parse_decimal_number(word), INFINITY) << word;
  }
  EXPECT_EQ(parse_decimal_number("-inf"), -INFINITY);
  // NaN never equals itself, so it cannot sit in the table of cases above and is checked with
  // isnan.
  for (const std::string_view word : {"nan", "NaN", "-NAN", "+nan"}) {
    const auto value = parse_decimal_number(word);
    ASSERT_TRUE(value) << word;
    EXPECT_TRUE(std::isnan(*value)) << word;
  }
}

// The fraction of a hertz is dropped, not rounded: 1.0019 kHz is 1001.9 Hz and gives 1001.
// Negative values and NaN give 0.
TEST(KhzToHz, TruncatesTowardZeroAndSaturates) {
  EXPECT_EQ(khz_to_hz(6070.0), 6'070'000u);
  EXPECT_EQ(khz_to_hz(6070.5), 6'070'500u);
  EXPECT_EQ(khz_to_hz(0.0009), 0u);
  EXPECT_EQ(khz_to_hz(1.0019), 1'001u);
  EXPECT_EQ(khz_to_hz(-5.0), 0u);
  EXPECT_EQ(khz_to_hz(-0.0), 0u);
  EXPECT_EQ(khz_to_hz(std::numeric_limits<double>::quiet_NaN()), 0u);
  EXPECT_EQ(khz_to_hz(INFINITY), kMax);
  EXPECT_EQ(khz_to_hz(-INFINITY), 0u);
  // This is one more than the largest 64-bit value, and converting such a double directly would be
  // undefined behaviour, so it must saturate.
  EXPECT_EQ(khz_to_hz(1.8446744073709552e16), kMax) << "exactly 2^64 Hz";
  EXPECT_EQ(khz_to_hz(9.0e15), 9'000'000'000'000'000'000u);
}

TEST(IntegerText, DigitsWithOnePlusOrForSignedTypesOneMinus) {
  EXPECT_EQ(parse_integer<std::uint64_t>("7100000"), 7'100'000u);
  EXPECT_EQ(parse_integer<std::uint64_t>("+7"), 7u);
  EXPECT_EQ(parse_integer<std::uint64_t>("18446744073709551615"), kMax);
  EXPECT_EQ(parse_integer<std::int32_t>("-1"), -1);
  EXPECT_EQ(parse_integer<std::int32_t>("+5"), 5);
  EXPECT_EQ(parse_integer<std::uint8_t>("255"), 255);
  for (const std::string_view bad : {"", "+", "-", "++1", "+-1", " 1", "1 ", "7.1", "1e3", "0x1"}) {
    EXPECT_FALSE(parse_integer<std::int64_t>(bad)) << '"' << bad << '"';
  }
  // An unsigned type takes no minus at all. The next three are each one past the largest value of
  // their type, and are refused rather than wrapped or clamped.
  EXPECT_FALSE(parse_integer<std::uint64_t>("-1"));
  EXPECT_FALSE(parse_integer<std::uint64_t>("18446744073709551616"));
  EXPECT_FALSE(parse_integer<std::uint8_t>("256"));
  EXPECT_FALSE(parse_integer<std::int32_t>("2147483648"));
}

}  // namespace
}  // namespace ondalink::db
