#pragma once

#include <cstdint>
#include <string>

namespace ondalink::ui {

// The scope window's numbers, written as French text writes them: a decimal comma.

// The span either side of the centre: "±25 kHz", "±2,5 kHz".
std::string half_span_text(std::uint32_t half_span_hz);
// A frequency axis label in MHz, with as many decimals as the tick spacing needs: "14,050".
std::string axis_text(std::uint64_t hz, std::uint64_t spacing_hz);
// A station's frequency: "6070 kHz", "6070,500 kHz".
std::string khz_text(std::uint64_t hz);
// The reference level, in half decibels: "+0,0 dB", "-10,5 dB".
std::string ref_level_text(int half_db);

}  // namespace ondalink::ui
