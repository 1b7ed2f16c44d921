/*
 * Turns a raw meter reading from 0 to 255 into what the meter shows: its text, the number of lit
 * bar segments and the colours. The bar is scaled by one full-scale reading per kind, while the
 * text goes through calibration tables or formulas of its own. No function changes any shared
 * state, so they can be called in any order.
 */
#include "app/meter_scales.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <span>

namespace ondalink {

namespace {

struct Point {
  float reading, value;
};

// Piecewise-linear between the radio's documented calibration points.
float interpolate(std::span<const Point> points, float reading) {
  // Readings beyond the table take its end values. The points must rise strictly by reading, or
  // the division below could be by zero. Power 178 lies between 143 and 213, which gives 50 + 35 *
  // 50 / 70 = 75.
  if (reading <= points.front().reading) return points.front().value;
  for (std::size_t i = 1; i < points.size(); ++i) {
    if (reading <= points[i].reading) {
      const Point& a = points[i - 1];
      const Point& b = points[i];
      return a.value + (reading - a.reading) * (b.value - a.value) / (b.reading - a.reading);
    }
  }
  return points.back().value;
}

constexpr Point kPowerPercent[] = {{0, 0}, {143, 50}, {213, 100}};
constexpr Point kSwrRatio[] = {{0, 1.0f}, {48, 1.5f}, {80, 2.0f}, {120, 3.0f}};
constexpr Point kCompressionDb[] = {{0, 0}, {130, 15}, {241, 30}};

std::string with_unit(long value, const char* unit) { return std::to_string(value) + unit; }

// Clamped first, because converting a float that does not fit a byte is undefined.
std::uint8_t channel(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f)); }

}  // namespace

const MeterScale& meter_scale(MeterKindShown kind) {
  static const std::array<MeterScale, 5> kScales = {{
      {"Indicateur Signal (S-Meter / RX)", 241, {255, 255, 255, 255}},
      {"Puissance Émission (PO)", 213, {255, 110, 64, 255}},
      {"Rapport d'Ondes Stationnaires (SWR)", 120, {245, 0, 87, 255}},
      {"Contrôle ALC", 120, {41, 182, 246, 255}},
      {"Taux de Compression (COMP)", 210, {255, 235, 59, 255}},
  }};
  // The enumerator is the index, so the table must keep the order of MeterKindShown.
  return kScales[static_cast<std::size_t>(kind)];
}

std::string meter_text(MeterKindShown kind, std::uint8_t v) {
  switch (kind) {
    case MeterKindShown::SMeter:
      if (v <= 12) return "S0";
      // Whole steps of 13: a reading of 13 gives S1 and 119 gives S9, so the next branch starts at
      // 120 with "S9 +0dB".
      if (v < 120) return "S" + std::to_string(v / 13);
      return "S9 +" + std::to_string((v - 120) / 2) + "dB";
    case MeterKindShown::Power:
      return with_unit(std::min(100L, std::lround(interpolate(kPowerPercent, v))), "W");
    case MeterKindShown::Swr: {
      if (v > 120) return ">3.0";
      // Readings above 120 have already returned, so the longest text is "3.0" and its terminator.
      char text[8];
      std::snprintf(text, sizeof text, "%.1f", static_cast<double>(interpolate(kSwrRatio, v)));
      return text;
    }
    case MeterKindShown::Alc:
      return with_unit(std::min(100L, std::lround(v / 120.0f * 100.0f)), "%");
    case MeterKindShown::Compression:
      return with_unit(std::lround(interpolate(kCompressionDb, v)), "dB");
  }
  return {};
}

int lit_segments(std::uint8_t reading, float full_scale) {
  const float ratio = std::clamp(static_cast<float>(reading) / full_scale, 0.0f, 1.0f);
  return static_cast<int>(std::lround(ratio * kMeterSegments));
}

Rgba s_meter_colour(std::uint8_t reading) {
  const float b = std::min(static_cast<float>(reading) / 241.0f, 1.0f);
  if (b < 0.5f) {
    const float t = 2.0f * b;
    return {channel(255.0f * t), channel(230.0f - 15.0f * t), channel(118.0f * (1.0f - t)), 255};
  }
  // Starts from {255, 215, 0}, where the first half ends, so the colour does not jump at b = 0.5.
  const float t = 2.0f * (b - 0.5f);
  return {255, channel(215.0f * (1.0f - t)), channel(40.0f * t), 255};
}

Rgba segment_colour(int index, bool lit) {
  if (index < 14) return lit ? Rgba{0, 230, 118, 255} : Rgba{10, 45, 25, 255};
  if (index < 20) return lit ? Rgba{255, 215, 0, 255} : Rgba{55, 45, 10, 255};
  return lit ? Rgba{255, 40, 40, 255} : Rgba{55, 15, 15, 255};
}

}  // namespace ondalink
