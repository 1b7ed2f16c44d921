/*
 * Half-open integer rectangles for framebuffer areas, with the arithmetic to clip, merge and
 * measure them.
 */
#pragma once

#include <algorithm>
#include <cstdint>

namespace ondalink::render {

// A rectangle of framebuffer pixels, origin at the top left, [x0, x1) × [y0, y1).
struct PixelRect {
  int x0 = 0;
  int y0 = 0;
  int x1 = 0;
  int y1 = 0;

  bool empty() const { return x1 <= x0 || y1 <= y0; }
  std::int64_t area() const {
    return empty() ? 0 : std::int64_t{x1 - x0} * std::int64_t{y1 - y0};
  }
  bool intersects(const PixelRect& other) const {
    return x0 < other.x1 && other.x0 < x1 && y0 < other.y1 && other.y0 < y1;
  }
  bool operator==(const PixelRect&) const = default;
};

// Disjoint inputs give an inverted rectangle, which empty() recognises: x ranges [0, 10) and [20,
// 30) yield x0 = 20 and x1 = 10, and area() is then 0.
inline PixelRect intersection(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

inline PixelRect bounding_union(const PixelRect& a, const PixelRect& b) {
  // An empty operand is skipped so that its coordinates do not stretch the result.
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

}  // namespace ondalink::render
