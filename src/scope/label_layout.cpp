/*
 * Lays out labels greedily: candidates are taken by falling strength, and each is tested against
 * those already placed, row by row from 0. A label once placed is not moved again.
 */
#include "scope/label_layout.hpp"

#include <algorithm>
#include <numeric>

namespace ondalink::scope {

std::vector<PlacedLabel> place_labels(std::span<const LabelCandidate> candidates, float left_edge, float right_edge,
                                      int rows, float gap) {
  std::vector<std::size_t> order(candidates.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // The stable sort keeps candidates of equal strength in their given order, so ties do not swap
  // places between calls.
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return candidates[a].strength > candidates[b].strength; });

  std::vector<PlacedLabel> placed;
  const auto overlaps = [&](const PlacedLabel& other, float left, float width, int row) {
    if (other.row != row) return false;
    const float other_right = other.left + candidates[other.candidate].width;
    // Both tests are strict, so a distance of exactly gap is enough: after a label from 10 to 30
    // with a gap of 4, one starting at 34 fits.
    return left < other_right + gap && other.left < left + width + gap;
  };
  for (const std::size_t index : order) {
    const LabelCandidate& label = candidates[index];
    // Dropping labels wider than the space also keeps the clamp below valid, since its lower bound
    // must not exceed its upper one.
    if (label.width <= 0.0f || label.width > right_edge - left_edge) continue;
    const float left = std::clamp(label.x - label.width / 2, left_edge, right_edge - label.width);
    for (int row = 0; row < rows; ++row) {
      const bool free = std::none_of(placed.begin(), placed.end(),
                                     [&](const PlacedLabel& other) { return overlaps(other, left, label.width, row); });
      if (free) {
        placed.push_back({index, left, row});
        break;
      }
    }
  }
  std::sort(placed.begin(), placed.end(),
            [](const PlacedLabel& a, const PlacedLabel& b) { return a.candidate < b.candidate; });
  return placed;
}

}  // namespace ondalink::scope
