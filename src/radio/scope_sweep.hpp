#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ondalink {

// How the radio's scope places its span: around the tuned frequency, or between
// fixed edges (the scroll variants move the edges when the tuning leaves them).
enum class ScopeMode : std::uint8_t { Centre = 0x00, Fixed = 0x01, ScrollCentre = 0x02, ScrollFixed = 0x03 };

// An IC-7300 sweep: 475 points from the low edge to the high edge, each 0 to 160.
inline constexpr std::size_t kSweepPoints = 475;
inline constexpr std::uint8_t kSweepMaxValue = 160;

// The spans the radio offers in centre mode, as half widths (±2.5 kHz to ±500 kHz).
inline constexpr std::array<std::uint32_t, 8> kScopeHalfSpans = {2'500,  5'000,   10'000,  25'000,
                                                                 50'000, 100'000, 250'000, 500'000};

// The reference level, in half decibels: -20.0 dB to +20.0 dB in 0.5 dB steps.
inline constexpr int kScopeRefMinHalfDb = -40;
inline constexpr int kScopeRefMaxHalfDb = 40;

// Sweep speeds as the radio numbers them.
enum class ScopeSpeed : std::uint8_t { Fast = 0, Mid = 1, Slow = 2 };

struct ScopeSweep {
  ScopeMode mode = ScopeMode::Centre;
  std::uint64_t low_hz = 0;
  std::uint64_t high_hz = 0;
  bool out_of_range = false;  // the span reaches beyond what the radio receives
  std::vector<std::uint8_t> points;  // kSweepPoints values, low edge first
  bool operator==(const ScopeSweep&) const = default;

  bool centred() const { return mode == ScopeMode::Centre || mode == ScopeMode::ScrollCentre; }
};

}  // namespace ondalink
