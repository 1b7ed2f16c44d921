/*
 * Loads the interface's fonts and picks one for each request: load() passes the faces it finds,
 * with any problems noted on the way, to bake_font_library(), and get() searches the entries that
 * come back.
 */
#include "gui/fonts/fonts.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include "gui/fonts/baking.hpp"
#include "gui/fonts/discovery.hpp"

namespace ondalink::ui {

FontLibrary FontLibrary::load(ImFontAtlas& atlas, float pixel_scale) {
  std::vector<std::string> problems;
  const FaceFiles faces = discover_faces(problems);
  return bake_font_library(atlas, pixel_scale, faces, std::move(problems));
}

ImFont* FontLibrary::get(float size, FontStyle style) const {
  ImFont* nearest = fallback_;
  float nearest_distance = std::numeric_limits<float>::infinity();
  for (const Entry& entry : entries_) {
    if (entry.style != style) continue;
    const float distance = std::fabs(entry.size - size);
    // The comparison is strict, so the earlier of two equally near entries wins: if 11 precedes 13
    // in `entries_`, a request for 12 gets 11.
    if (distance < nearest_distance) {
      nearest = entry.font;
      nearest_distance = distance;
    }
  }
  return nearest;
}

}  // namespace ondalink::ui
