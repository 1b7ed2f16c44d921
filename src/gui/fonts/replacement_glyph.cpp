#include "gui/fonts/replacement_glyph.hpp"

#include <imgui.h>

#include "gui/fonts/symbols.hpp"

namespace ondalink::ui {

void move_replacement_glyph(ImFont& font) {
  for (ImFontGlyph& glyph : font.Glyphs) {
    if (glyph.Codepoint != kReplacementCharacter) continue;
    glyph.Codepoint = kReplacementGlyph;
    font.FallbackChar = static_cast<ImWchar>(kReplacementGlyph);
    // Sizes the index to the highest code point left, takes FallbackChar's glyph
    // for FallbackGlyph and its advance for every empty entry.
    font.BuildLookupTable();
    return;
  }
}

}  // namespace ondalink::ui
