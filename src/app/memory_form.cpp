/*
 * Converts between the form's MHz text and whole hertz, and provides the small list and text
 * checks the memory manager uses. Storage and comparison use integer hertz; floating point serves
 * only for parsing and printing.
 */
#include "app/memory_form.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <set>

namespace ondalink {

namespace {
constexpr double kLowestHz = 30'000;
constexpr double kHighestHz = 74'800'000;
}  // namespace

std::optional<std::uint64_t> memory_form_hz(std::string_view mhz_text) {
  std::string text(mhz_text);
  for (char& c : text) {
    if (c == ',') c = '.';
  }
  std::string_view digits = text;
  // std::from_chars refuses a leading plus, so it is removed. "+-7" keeps its plus and is
  // therefore rejected.
  if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-') digits.remove_prefix(1);
  double mhz = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), mhz);
  // The whole text must be consumed, so "7.1 MHz" and "1,234.5" fail. The finite test is needed
  // because from_chars also accepts "inf" and "nan".
  if (error != std::errc() || end != digits.data() + digits.size() || !std::isfinite(mhz)) return std::nullopt;
  // The nearest hertz: the binary product of a typed decimal may fall a hair short of it.
  const double hz = std::round(mhz * 1'000'000.0);
  // Both limits are allowed and apply to the rounded value: "0,0299996" becomes 30'000 Hz and
  // passes.
  if (hz < kLowestHz || hz > kHighestHz) return std::nullopt;
  return static_cast<std::uint64_t>(hz);
}

std::string memory_form_mhz(std::uint64_t hz) {
  char text[40];
  std::snprintf(text, sizeof text, "%.6f", static_cast<double>(hz) / 1'000'000.0);
  return text;
}

std::string memory_row_mhz(std::uint64_t hz) {
  char text[40];
  std::snprintf(text, sizeof text, "%07.3f", static_cast<double>(hz) / 1'000'000.0);
  return text;
}

std::vector<std::string> memory_categories(const std::vector<MemoryEntry>& memories) {
  // The set both removes duplicates and sorts.
  std::set<std::string> categories;
  for (const MemoryEntry& m : memories) categories.insert(m.category);
  return {categories.begin(), categories.end()};
}

// Subtracts the smaller from the larger, as an unsigned 3 - 5 would wrap to a huge distance.
std::uint64_t frequency_distance(std::uint64_t a, std::uint64_t b) { return a > b ? a - b : b - a; }

bool has_text(std::string_view text) {
  return text.find_first_not_of(" \t\n\r\f\v") != std::string_view::npos;
}

}  // namespace ondalink
