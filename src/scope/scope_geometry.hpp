#pragma once

#include <cstdint>
#include <optional>

namespace ondalink::scope {

// Where a sweep's frequencies fall across a drawing `width` points wide, and back.
struct ScopeAxis {
  std::uint64_t low_hz = 0;
  std::uint64_t high_hz = 0;
  float left = 0.0f;
  float width = 0.0f;

  // The frequency under x, clamped to the edges.
  std::uint64_t frequency_at(float x) const;
  // Where a frequency lies; nothing outside the edges.
  std::optional<float> x_of(std::uint64_t hz) const;
};

// The nearest multiple of `step` (a step of 0 leaves the frequency as it is).
std::uint64_t round_to_step(std::uint64_t hz, std::uint64_t step);

// Tick marks for the frequency axis: a round spacing giving at most `max_ticks`
// ticks over the span, in hertz.
std::uint64_t tick_spacing(std::uint64_t span_hz, int max_ticks);

}  // namespace ondalink::scope
