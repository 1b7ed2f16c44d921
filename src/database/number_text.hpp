#pragma once

#include <charconv>
#include <concepts>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ondalink::db {

// A number as the schedule and the search field write it: an optional sign, then
// digits with an optional point and fraction (digits on at least one side) and an
// optional exponent, or one of inf, infinity and nan in any letter case. No blanks,
// no hexadecimal, no thousands separator. Values beyond double's range read as
// infinity (or zero when too small).
std::optional<double> parse_decimal_number(std::string_view text);

// Kilohertz to whole hertz, truncated toward zero; negative values and NaN give 0,
// values beyond the range the largest value.
std::uint64_t khz_to_hz(double khz);

// Decimal digits with one optional leading +; a signed type also takes a leading
// minus instead. Nothing for any other text or a value out of T's range.
template <std::integral T>
std::optional<T> parse_integer(std::string_view text) {
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace ondalink::db
