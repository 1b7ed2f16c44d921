/*
 * Paints one sweep into a caller's pixel buffer, column by column. Each column gets background and
 * grid above the point and the fill from the point down, then the peak mark, then the trace. Later
 * layers overwrite earlier ones, so this order decides what shows. Every pixel is written, so the
 * buffer needs no clearing first.
 */
#include "scope/trace_picture.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace ondalink::scope {

namespace {

std::uint32_t rgba(int r, int g, int b) {
  const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
                                 static_cast<std::uint8_t>(b), 255};
  std::uint32_t pixel;
  // Copying the bytes keeps red first in memory whatever the machine's byte order, which shifting
  // into an integer would not.
  std::memcpy(&pixel, bytes, sizeof pixel);
  return pixel;
}

constexpr int kGridStep = 20;

// The row of a value: 160 on the top row, 0 on the bottom one.
std::size_t row_of(float value) {
  // The clamp keeps the row inside the picture, and the rounding takes fractional peaks: 99.2
  // becomes 99, which is row 61.
  const float clamped = std::clamp(value, 0.0f, static_cast<float>(kSweepMaxValue));
  return kPictureHeight - 1 - static_cast<std::size_t>(std::lround(clamped));
}

struct Colours {
  std::uint32_t background, grid, trace, peak;
  std::array<std::uint32_t, kPictureHeight> fill;  // by row
};

Colours make_colours(bool live) {
  Colours c{};
  c.background = rgba(8, 10, 18);
  c.grid = rgba(34, 38, 50);
  c.trace = live ? rgba(120, 220, 255) : rgba(120, 120, 120);
  c.peak = rgba(230, 170, 60);
  for (std::size_t row = 0; row < kPictureHeight; ++row) {
    // Brighter towards the top: strong signals stand out from the floor.
    const float t = 1.0f - static_cast<float>(row) / static_cast<float>(kPictureHeight - 1);
    // t runs from 1 on the top row to 0 on the bottom one, so a live fill goes from (52, 144, 190)
    // down to (12, 34, 60).
    c.fill[row] = live ? rgba(static_cast<int>(12 + 40 * t), static_cast<int>(34 + 110 * t), static_cast<int>(60 + 130 * t))
                       : rgba(static_cast<int>(30 + 40 * t), static_cast<int>(30 + 40 * t), static_cast<int>(34 + 40 * t));
  }
  return c;
}

}  // namespace

void paint_spectrum(std::span<const std::uint8_t> points, std::span<const float> peaks, bool live,
                    std::span<std::uint32_t> pixels) {
  if (points.size() != kPictureWidth || peaks.size() != kPictureWidth ||
      pixels.size() != kPictureWidth * kPictureHeight) {
    return;
  }
  // Both colour sets are built on the first valid call and shared by the later ones.
  static const Colours kLive = make_colours(true);
  static const Colours kStale = make_colours(false);
  const Colours& c = live ? kLive : kStale;
  const auto at = [&](std::size_t row, std::size_t column) -> std::uint32_t& {
    return pixels[row * kPictureWidth + column];
  };
  for (std::size_t column = 0; column < kPictureWidth; ++column) {
    const std::size_t top = row_of(points[column]);
    for (std::size_t row = 0; row < top; ++row) {
      // The test counts from the bottom, so the lines fall on the values 0, 20, 40 up to 160
      // rather than on row numbers.
      const bool grid_row = (kPictureHeight - 1 - row) % kGridStep == 0;
      at(row, column) = grid_row ? c.grid : c.background;
    }
    for (std::size_t row = top; row < kPictureHeight; ++row) at(row, column) = c.fill[row];
    if (live) at(row_of(peaks[column]), column) = c.peak;
    // The trace joins each point to the one before, so that steep sides stay lines.
    const std::size_t previous = row_of(points[column > 0 ? column - 1 : column]);
    for (std::size_t row = std::min(top, previous); row <= std::max(top, previous); ++row) at(row, column) = c.trace;
  }
}

}  // namespace ondalink::scope
