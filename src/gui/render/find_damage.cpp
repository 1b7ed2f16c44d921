#include "gui/render/find_damage.hpp"

#include <cstddef>
#include <vector>

namespace ondalink::render {
namespace {

// How far ahead, in triangles skipped on both sides together, a lost match is
// looked for, and how many equal triangles in a row count as found again.
constexpr std::size_t kResyncWindow = 48;
constexpr std::size_t kResyncRun = 3;

using Triangles = std::vector<TriangleSummary>;

bool same_frame_shape(const FrameSummary& before, const FrameSummary& after) {
  if (before.framebuffer != after.framebuffer) return false;
  if (before.display_pos[0] != after.display_pos[0] || before.display_pos[1] != after.display_pos[1]) return false;
  if (before.framebuffer_scale[0] != after.framebuffer_scale[0] ||
      before.framebuffer_scale[1] != after.framebuffer_scale[1])
    return false;
  if (before.lists.size() != after.lists.size()) return false;
  for (std::size_t n = 0; n < before.lists.size(); ++n) {
    // An unchanged list was found equal to its predecessor, which it took over.
    if (!after.lists[n].unchanged && before.lists[n].identity != after.lists[n].identity) return false;
  }
  return true;
}

void add_pixels(const Triangles& triangles, std::size_t from, std::size_t to, DamageRegion& damage) {
  for (std::size_t i = from; i < to; ++i) damage.add(triangles[i].pixels);
}

bool runs_match(const Triangles& old_list, std::size_t i, std::size_t old_end, const Triangles& new_list,
                std::size_t j, std::size_t new_end) {
  for (std::size_t k = 0; k < kResyncRun; ++k) {
    if (i + k >= old_end || j + k >= new_end) return i + k >= old_end && j + k >= new_end;
    if (old_list[i + k].hash != new_list[j + k].hash) return false;
  }
  return true;
}

void compare_lists(const Triangles& old_list, const Triangles& new_list, DamageRegion& damage) {
  std::size_t old_end = old_list.size();
  std::size_t new_end = new_list.size();
  // Equal tails first: a change in the middle of a list leaves both ends in place.
  while (old_end > 0 && new_end > 0 && old_list[old_end - 1].hash == new_list[new_end - 1].hash) {
    --old_end;
    --new_end;
  }
  std::size_t i = 0, j = 0;
  while (i < old_end && j < new_end) {
    if (old_list[i].hash == new_list[j].hash) {
      ++i;
      ++j;
      continue;
    }
    bool found = false;
    for (std::size_t skip = 1; skip <= kResyncWindow && !found; ++skip) {
      for (std::size_t a = 0; a <= skip; ++a) {
        const std::size_t b = skip - a;
        if (i + a >= old_end || j + b >= new_end) continue;
        if (!runs_match(old_list, i + a, old_end, new_list, j + b, new_end)) continue;
        add_pixels(old_list, i, i + a, damage);
        add_pixels(new_list, j, j + b, damage);
        i += a;
        j += b;
        found = true;
        break;
      }
    }
    if (!found) break;
  }
  add_pixels(old_list, i, old_end, damage);
  add_pixels(new_list, j, new_end, damage);
}

}  // namespace

bool find_damage(const FrameSummary& before, const FrameSummary& after, DamageRegion& damage) {
  if (before.has_callbacks || after.has_callbacks || !same_frame_shape(before, after)) return false;
  for (std::size_t n = 0; n < after.lists.size(); ++n) {
    if (after.lists[n].unchanged) continue;  // its summary was taken from `before`
    compare_lists(before.lists[n].triangles, after.lists[n].triangles, damage);
  }
  return true;
}

}  // namespace ondalink::render
