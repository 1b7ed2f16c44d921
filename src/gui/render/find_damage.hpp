#pragma once

#include "gui/render/damage_region.hpp"
#include "gui/render/frame_summary.hpp"

namespace ondalink::render {

// Adds to `damage` every pixel that may differ between the two frames, and returns
// true; returns false when the frames cannot be compared (another framebuffer,
// other windows or their order changed, user callbacks): then everything must be drawn.
//
// Within a draw list the triangles of both frames are matched in order, equal
// with equal; the pixels of every unmatched triangle, before and after, are the
// damage. Outside it each pixel is covered by the same triangles in the same
// order in both frames, so it cannot have changed.
// Lists of `after` marked unchanged are skipped.
bool find_damage(const FrameSummary& before, const FrameSummary& after, DamageRegion& damage);

}  // namespace ondalink::render
