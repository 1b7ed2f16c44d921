#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "gui/fonts/fonts.hpp"
#include "gui/fonts/loaded_faces.hpp"

namespace ondalink::ui {

inline constexpr FontStyle kFontStyles[] = {FontStyle::Regular, FontStyle::Strong,
                                            FontStyle::Italic, FontStyle::Mono,
                                            FontStyle::MonoStrong};
inline constexpr std::size_t kFontStyleCount = std::size(kFontStyles);
static_assert(static_cast<std::size_t>(FontStyle::MonoStrong) + 1 == kFontStyleCount);

// What one style is baked from.
struct StyleSource {
  LoadedFace* face = nullptr;    // null: ImGui's built-in font
  unsigned synthetic_flags = 0;  // ImGuiFreeTypeBuilderFlags_Bold / _Oblique
};

// Indexed by FontStyle.
using StyleSources = std::array<StyleSource, kFontStyleCount>;

// The best available face for every style: the style's own face, else the nearest
// one with synthetic bold or slant, else ImGui's built-in font. Every stand-in is
// reported in `problems`.
StyleSources choose_style_sources(LoadedFaces& faces, std::vector<std::string>& problems);

}  // namespace ondalink::ui
