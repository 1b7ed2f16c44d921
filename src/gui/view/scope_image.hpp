#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include <imgui.h>

namespace ondalink::ui {

// An image the scope window paints itself and draws as one quad: the spectrum
// picture, or the waterfall, whose rows repeat vertically so that they can be
// drawn as a ring. The window shell gives OpenGL textures; tests give pictures
// in memory.
class ScopeImage {
 public:
  virtual ~ScopeImage() = default;
  // What ImGui draws with; null when no image could be made.
  virtual ImTextureID id() = 0;
  // Replaces whole rows from `first_row` with RGBA pixels.
  virtual void write_rows(std::size_t first_row, std::span<const std::uint32_t> pixels) = 0;

  // What the image holds, as its painter counts: the sweeps taken so far for the
  // waterfall; the sweep, and whether it was live, for the spectrum.
  std::uint64_t painted = 0;
};

struct ScopeImages {
  ScopeImage* spectrum = nullptr;   // kPictureWidth × kPictureHeight
  ScopeImage* waterfall = nullptr;  // kSweepPoints × kWaterfallRows
};

}  // namespace ondalink::ui
