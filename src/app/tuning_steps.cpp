/*
 * Turns steps and frequencies into text, and maps a step to the digit it moves and back. Digit
 * positions count from the left, 0 being the most significant.
 */
#include "app/tuning_steps.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

namespace ondalink {

std::string_view step_name(std::uint64_t step) {
  switch (step) {
    case 1: return "1 Hz";
    case 10: return "10 Hz";
    case 100: return "100 Hz";
    case 1'000: return "1 kHz";
    case 10'000: return "10 kHz";
    case 100'000: return "100 kHz";
    case 1'000'000: return "1 MHz";
    default: return "Custom";
  }
}

std::optional<std::uint64_t> next_larger_step(std::uint64_t step) {
  // Stops one short of the end, so the last step, like one not in the table, gives nullopt.
  for (std::size_t i = 0; i + 1 < std::size(kTuningSteps); ++i) {
    if (kTuningSteps[i] == step) return kTuningSteps[i + 1];
  }
  return std::nullopt;
}

std::optional<std::uint64_t> next_smaller_step(std::uint64_t step) {
  for (std::size_t i = 1; i < std::size(kTuningSteps); ++i) {
    if (kTuningSteps[i] == step) return kTuningSteps[i - 1];
  }
  return std::nullopt;
}

std::string mhz_text(std::uint64_t hz) {
  char text[32];
  // The width of 6 includes the point: 7100000 gives "07.100".
  std::snprintf(text, sizeof text, "%06.3f", static_cast<double>(hz) / 1'000'000.0);
  return text;
}

std::string frequency_digits(std::uint64_t hz) {
  std::string digits = std::to_string(hz);
  if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
  return digits;
}

std::string dotted_frequency(std::uint64_t hz) {
  std::string text = frequency_digits(hz);
  // The right-hand point goes in first, so that it does not shift the other: "07100000" becomes
  // "07100.000", then "07.100.000".
  text.insert(5, ".");
  text.insert(2, ".");
  return text;
}

std::optional<int> step_digit(std::uint64_t step, int digit_count) {
  const double logarithm = std::round(std::log10(static_cast<double>(step)));
  // A step of 0 has an infinite logarithm and falls to the last digit. For 1000 and 8 digits, l is
  // 3 and the position 4.
  const int l = std::isfinite(logarithm) && logarithm > 0 ? static_cast<int>(logarithm) : 0;
  if (l > digit_count - 1) return std::nullopt;
  return digit_count - 1 - l;
}

std::optional<std::uint64_t> step_of_digit(int position, int digit_count) {
  // Twenty digits need at most 10^19, which still fits in 64 bits; one more would overflow.
  if (position < 0 || position >= digit_count || digit_count > 20) return std::nullopt;
  std::uint64_t step = 1;
  for (int i = position; i < digit_count - 1; ++i) step *= 10;
  return step;
}

}  // namespace ondalink
