/*
 * Converts between frequencies and drawing positions, and picks round values for tuning steps and
 * axis ticks.
 */
#include "scope/scope_geometry.hpp"

#include <algorithm>
#include <cmath>

namespace ondalink::scope {

std::uint64_t ScopeAxis::frequency_at(float x) const {
  if (width <= 0.0f || high_hz <= low_hz) return low_hz;
  const double fraction = std::clamp(static_cast<double>(x - left) / width, 0.0, 1.0);
  return low_hz + static_cast<std::uint64_t>(std::llround(fraction * static_cast<double>(high_hz - low_hz)));
}

std::optional<float> ScopeAxis::x_of(std::uint64_t hz) const {
  if (hz < low_hz || hz > high_hz || high_hz <= low_hz) return std::nullopt;
  // The guard above keeps the unsigned subtraction from wrapping and the divisor above zero.
  const double fraction = static_cast<double>(hz - low_hz) / static_cast<double>(high_hz - low_hz);
  return left + static_cast<float>(fraction * width);
}

std::uint64_t round_to_step(std::uint64_t hz, std::uint64_t step) {
  if (step == 0) return hz;
  // Adding half a step before the integer division rounds to nearest, halves upwards: 7074050 with
  // a step of 100 gives 7074100.
  return (hz + step / 2) / step * step;
}

std::uint64_t tick_spacing(std::uint64_t span_hz, int max_ticks) {
  if (max_ticks < 1) max_ticks = 1;
  for (std::uint64_t spacing = 100;; spacing *= 10) {
    // Tries 100, 200, 500, 1000 and so on. A span of 1000000 with 8 ticks passes over 100000 (10
    // intervals) and stops at 200000 (5).
    for (const std::uint64_t factor : {1u, 2u, 5u}) {
      if (span_hz / (spacing * factor) <= static_cast<std::uint64_t>(max_ticks)) return spacing * factor;
    }
  }
}

}  // namespace ondalink::scope
