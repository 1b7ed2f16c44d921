#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "radio/scope_sweep.hpp"

namespace ondalink::scope {

// The spectrum as a picture, one column a point of the sweep and one row a step
// of the radio's 0 to 160 scale: drawn as a single image, it costs the renderer
// one quad rather than thousands of thin triangles.
inline constexpr std::size_t kPictureWidth = kSweepPoints;
inline constexpr std::size_t kPictureHeight = kSweepMaxValue + 1;

// Paints the level grid, the area under the trace, the trace and (when live)
// the peak-hold line into kPictureWidth × kPictureHeight RGBA pixels, top row
// first. A sweep that is not live is painted grey.
void paint_spectrum(std::span<const std::uint8_t> points, std::span<const float> peaks, bool live,
                    std::span<std::uint32_t> pixels);

}  // namespace ondalink::scope
