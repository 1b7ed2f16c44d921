#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "radio/mode.hpp"

namespace ondalink {

enum class BandColour : std::uint8_t { Vfo, Cb, Dx };

struct Band {
  std::string_view label;
  std::uint64_t low_hz, high_hz;  // lit while the frequency lies here, both ends included
  std::uint64_t tune_hz;
  Mode mode;
  BandColour colour;
  int row;  // 1 to 4

  bool contains(std::uint64_t hz) const { return hz >= low_hz && hz <= high_hz; }
};

// The band buttons, row by row.
std::span<const Band> band_plan();

}  // namespace ondalink
