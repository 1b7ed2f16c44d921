#include "gui/render/damage_region.hpp"

#include <limits>

namespace ondalink::render {
namespace {

// Merging costs the pixels the union adds; a separate rectangle costs a clear, a
// pass over the frame's triangles and a present of its own, worth about this many pixels.
constexpr std::int64_t kRectOverheadPixels = 4096;

std::int64_t merge_cost(const PixelRect& a, const PixelRect& b) {
  return bounding_union(a, b).area() - a.area() - b.area();
}

}  // namespace

void DamageRegion::add(PixelRect rect) {
  if (rect.empty()) return;
  // A rectangle that joins a neighbour cheaply grows it instead, and the grown one may
  // then join another.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects_.size(); ++i) {
      if (merge_cost(rects_[i], rect) > kRectOverheadPixels) continue;
      rect = bounding_union(rects_[i], rect);
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      merged = true;
      break;
    }
  }
  rects_.push_back(rect);
  while (rects_.size() > kMaxRects) merge_closest_pair();
}

void DamageRegion::cover(const PixelRect& bounds) {
  rects_.clear();
  if (!bounds.empty()) rects_.push_back(bounds);
}

void DamageRegion::clip_to(const PixelRect& bounds) {
  std::vector<PixelRect> kept;
  for (const PixelRect& rect : rects_) {
    const PixelRect inside = intersection(rect, bounds);
    if (!inside.empty()) kept.push_back(inside);
  }
  rects_.swap(kept);
}

std::int64_t DamageRegion::area() const {
  std::int64_t total = 0;
  for (const PixelRect& rect : rects_) total += rect.area();
  return total;
}

void DamageRegion::merge_closest_pair() {
  std::size_t best_a = 0, best_b = 1;
  std::int64_t best_cost = std::numeric_limits<std::int64_t>::max();
  for (std::size_t a = 0; a < rects_.size(); ++a) {
    for (std::size_t b = a + 1; b < rects_.size(); ++b) {
      const std::int64_t cost = merge_cost(rects_[a], rects_[b]);
      if (cost < best_cost) {
        best_cost = cost;
        best_a = a;
        best_b = b;
      }
    }
  }
  rects_[best_a] = bounding_union(rects_[best_a], rects_[best_b]);
  rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(best_b));
}

}  // namespace ondalink::render
