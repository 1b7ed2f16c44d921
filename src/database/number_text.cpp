/*
 * Reads decimal text strictly and converts kilohertz to hertz with saturation at both ends. The
 * text is first checked against an exact grammar, since from_chars alone accepts forms that are
 * not wanted here and stops quietly at trailing characters. When from_chars reports a value out of
 * range, the recorded positions of digits and exponent decide between infinity and zero.
 */
#include "database/number_text.hpp"

#include <cmath>
#include <limits>

namespace ondalink::db {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Folds only the ASCII letters of the first argument; the second must already be in lower case.
bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    if (c != lower_word[i]) return false;
  }
  return true;
}

// Where the digits, point and exponent of an unsigned decimal lie, if the text is one.
struct DecimalShape {
  std::size_t integer_digits = 0;
  std::size_t fraction_digits = 0;
  std::size_t exponent_start = std::string_view::npos;  // index of e or E
};

// Accepts "5." and ".5" but not ".", and an exponent needs at least one digit. For "1.5e-3" it
// gives one integer digit, one fraction digit and an exponent start of 3.
std::optional<DecimalShape> decimal_shape(std::string_view text) {
  DecimalShape shape;
  std::size_t i = 0;
  while (i < text.size() && is_digit(text[i])) ++i;
  shape.integer_digits = i;
  if (i < text.size() && text[i] == '.') {
    const std::size_t fraction_start = ++i;
    while (i < text.size() && is_digit(text[i])) ++i;
    shape.fraction_digits = i - fraction_start;
  }
  if (shape.integer_digits + shape.fraction_digits == 0) return std::nullopt;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    shape.exponent_start = i++;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t digits_start = i;
    while (i < text.size() && is_digit(text[i])) ++i;
    if (i == digits_start) return std::nullopt;
  }
  // Anything left over, such as a blank or a second point, rejects the whole text.
  if (i != text.size()) return std::nullopt;
  return shape;
}

// from_chars reports a value outside double's range without the value; whether it
// overflowed or underflowed follows from the power of ten of its first non-zero digit.
bool overflows(std::string_view text, const DecimalShape& shape) {
  // Stops the exponent from growing long before it could overflow 64 bits; at this size its sign
  // alone settles the answer.
  constexpr std::int64_t kFar = 1'000'000'000;
  std::int64_t exponent = 0;
  if (shape.exponent_start != std::string_view::npos) {
    std::size_t i = shape.exponent_start + 1;
    const bool negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-') ++i;
    for (; i < text.size() && exponent < kFar; ++i) exponent = exponent * 10 + (text[i] - '0');
    if (negative) exponent = -exponent;
  }
  std::int64_t leading = 0;  // power of ten just above the first non-zero digit
  std::size_t i = 0;
  while (i < shape.integer_digits && text[i] == '0') ++i;
  if (i < shape.integer_digits) {
    leading = static_cast<std::int64_t>(shape.integer_digits - i);
  } else {
    // Starts just past the point and counts the zeros before the first significant digit.
    for (std::size_t f = shape.integer_digits + 1; f < text.size() && text[f] == '0'; ++f) --leading;
  }
  // For "1e400" this is 400 + 1, an overflow; for "0.001e-400" it is -400 - 2, an underflow.
  return exponent + leading > 0;
}

}  // namespace

std::optional<double> parse_decimal_number(std::string_view text) {
  bool negative = false;
  // The sign is taken off here because from_chars refuses a leading plus. A second sign, as in
  // "+-5", then fails in decimal_shape.
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  const double sign = negative ? -1.0 : 1.0;
  if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
    return sign * std::numeric_limits<double>::infinity();
  }
  if (equals_ignoring_case(text, "nan")) return std::numeric_limits<double>::quiet_NaN();

  const auto shape = decimal_shape(text);
  if (!shape) return std::nullopt;
  double value = 0.0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), value, std::chars_format::general);
  if (error == std::errc::result_out_of_range) {
    // Multiplying by the sign keeps a negative underflow as -0.0.
    return overflows(text, *shape) ? sign * std::numeric_limits<double>::infinity() : sign * 0.0;
  }
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return sign * value;
}

// The limits are tested before the cast because converting a double outside the target's range is
// undefined behaviour. A fraction of a hertz is dropped: 0.0015 kHz is 1.5 Hz and gives 1.
std::uint64_t khz_to_hz(double khz) {
  const double hz = khz * 1000.0;
  if (std::isnan(hz) || hz <= 0.0) return 0;
  // 2^64 is exactly representable; every double below it converts without overflow.
  if (hz >= 18446744073709551616.0) return std::numeric_limits<std::uint64_t>::max();
  return static_cast<std::uint64_t>(hz);
}

}  // namespace ondalink::db
