#pragma once

#include <cstdint>

namespace ondalink::sim {

// The IC-7300's S-meter scale: 0 is S0, 120 is S9, 241 is S9+60 dB.
inline constexpr std::uint8_t kSMeterS5 = 67;
inline constexpr std::uint8_t kSMeterS9 = 120;

// The S-meter of a receiver on a busy band at a moment: noise that jumps at
// every reading between about S5 and S9, and now and then a station well over
// S9 that talks for a few seconds. The same moment always gives the same
// reading, so a run can be replayed.
std::uint8_t busy_band_s_meter(std::uint64_t elapsed_ms);

}  // namespace ondalink::sim
