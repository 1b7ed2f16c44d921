#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace ondalink::scope {

// A label that would like to stand centred over `x`.
struct LabelCandidate {
  float x = 0.0f;
  float width = 0.0f;
  float strength = 0.0f;  // the signal under it: stronger ones are placed first
};

struct PlacedLabel {
  std::size_t candidate;  // index into the candidates
  float left;
  int row;  // 0 is the row nearest the trace
};

// Places as many labels as fit between `left_edge` and `right_edge` in `rows`
// rows, `gap` apart, none overlapping: the strongest signals first, each in the
// lowest row where it fits, shifted inwards at the edges. Labels that do not fit
// are left out. In candidate order.
std::vector<PlacedLabel> place_labels(std::span<const LabelCandidate> candidates, float left_edge, float right_edge,
                                      int rows, float gap);

}  // namespace ondalink::scope
