#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ondalink {

struct Rgba {
  std::uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

enum class MeterKindShown : std::uint8_t { SMeter, Power, Swr, Alc, Compression };

struct MeterScale {
  std::string_view title;
  float full_scale;  // the reading that fills the bar
  Rgba value_colour;  // fixed text colour (the S-meter's is graded instead)
};

const MeterScale& meter_scale(MeterKindShown kind);

// The value text for a reading, on the radio's own scale.
std::string meter_text(MeterKindShown kind, std::uint8_t reading);
// How many of the 24 bar segments a reading lights.
int lit_segments(std::uint8_t reading, float full_scale);
// The S-meter's text colour: green at S0 through yellow to red at full scale.
Rgba s_meter_colour(std::uint8_t reading);

inline constexpr int kMeterSegments = 24;
// The colour of bar segment `index`, lit or not.
Rgba segment_colour(int index, bool lit);

}  // namespace ondalink
