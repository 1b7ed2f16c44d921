#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "radio/mode.hpp"

namespace ondalink::rigctl {

struct RigMode {
  Mode mode;
  bool data;
};

// Hamlib's names: USB, LSB, CW, AM, FM and the data variants PKTUSB, PKTLSB, PKTFM, PKTAM;
// FM-D and AM-D are read as PKTFM and PKTAM.
std::optional<RigMode> parse_mode_name(std::string_view name);
// CW has no data variant: CW with DATA on reads as CW.
std::string_view mode_name(RigMode mode);

// FIL2: the filter Hamlib's "normal passband" selects, listed first for each mode in \dump_state.
inline constexpr std::uint8_t kNormalFilter = 2;

// The IC-7300's default widths of FIL1, FIL2 and FIL3 in Hz; data modes share their base mode's.
std::array<int, 3> filter_widths(Mode mode);
// The width of `filter` (1 to 3; out of range reads as the nearest of them).
int filter_width(Mode mode, std::uint8_t filter);
// The filter whose width is nearest `passband_hz` (positive); on a tie the wider one.
std::uint8_t nearest_filter(Mode mode, long long passband_hz);

}  // namespace ondalink::rigctl
