#pragma once

#include <cstdint>
#include <span>

namespace ondalink::scope {

// The waterfall's colour for a point of a sweep (0 to 160), as RGBA bytes in
// memory order: dark blue for the noise, through cyan, green and yellow, to red.
std::uint32_t waterfall_colour(std::uint8_t value);

// A whole row of points into colours.
void colour_row(std::span<const std::uint8_t> points, std::span<std::uint32_t> pixels);

}  // namespace ondalink::scope
