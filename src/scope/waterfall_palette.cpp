/*
 * Maps sweep values to colours through a table built once from a few colour stops, so colouring a
 * row costs one lookup a point.
 */
#include "scope/waterfall_palette.hpp"

#include <algorithm>
#include <array>
#include <cstring>

#include "radio/scope_sweep.hpp"

namespace ondalink::scope {

namespace {

struct Stop {
  float at;  // 0 to 1 of the radio's scale
  float r, g, b;
};

// The radio's floor sits low on its scale: most of the colours go to what stands above it.
constexpr std::array<Stop, 6> kStops = {{
    {0.00f, 2, 4, 24},
    {0.12f, 8, 18, 92},
    {0.30f, 20, 120, 190},
    {0.48f, 40, 190, 80},
    {0.66f, 240, 225, 40},
    {1.00f, 230, 30, 20},
}};

std::uint32_t pack(float r, float g, float b) {
  // The conversion cuts fractions off. It needs values from 0 to 255, which a blend between two
  // stops keeps to.
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b), 255};
  std::uint32_t pixel;
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

std::array<std::uint32_t, 256> make_table() {
  std::array<std::uint32_t, 256> table{};
  for (std::size_t value = 0; value < table.size(); ++value) {
    // Values above the scale's maximum take the last stop's colour, so the table has a usable
    // entry for every byte.
    const float t = std::min(1.0f, static_cast<float>(value) / kSweepMaxValue);
    std::size_t i = 1;
    while (i + 1 < kStops.size() && t > kStops[i].at) ++i;
    const Stop& a = kStops[i - 1];
    const Stop& b = kStops[i];
    // Worked for value 80: t is 0.5, between the stops at 0.48 and 0.66, so f is about 0.11 and
    // the colour comes out as (62, 193, 75).
    const float f = std::clamp((t - a.at) / (b.at - a.at), 0.0f, 1.0f);
    table[value] = pack(a.r + (b.r - a.r) * f, a.g + (b.g - a.g) * f, a.b + (b.b - a.b) * f);
  }
  return table;
}

const std::array<std::uint32_t, 256> kTable = make_table();

}  // namespace

std::uint32_t waterfall_colour(std::uint8_t value) { return kTable[value]; }

void colour_row(std::span<const std::uint8_t> points, std::span<std::uint32_t> pixels) {
  // The shorter span sets the count, and pixels beyond it keep what they held.
  const std::size_t n = std::min(points.size(), pixels.size());
  for (std::size_t i = 0; i < n; ++i) pixels[i] = kTable[points[i]];
}

}  // namespace ondalink::scope
