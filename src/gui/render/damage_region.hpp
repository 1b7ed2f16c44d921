#pragma once

#include <cstddef>
#include <vector>

#include "gui/render/pixel_rect.hpp"

namespace ondalink::render {

// The part of the window to draw again: a few rectangles, merged as they are
// added so that drawing them stays cheap. Rectangles may overlap; drawing an
// overlap twice gives the same pixels.
class DamageRegion {
 public:
  static constexpr std::size_t kMaxRects = 8;

  void add(PixelRect rect);
  // Everything inside `bounds` (the whole framebuffer).
  void cover(const PixelRect& bounds);
  void clip_to(const PixelRect& bounds);
  void clear() { rects_.clear(); }

  bool empty() const { return rects_.empty(); }
  const std::vector<PixelRect>& rects() const { return rects_; }
  std::int64_t area() const;

 private:
  void merge_closest_pair();

  std::vector<PixelRect> rects_;
};

}  // namespace ondalink::render
