#pragma once

struct ImFont;

namespace ondalink::ui {

// Once the atlas is built: moves the font's U+FFFD glyph to kReplacementGlyph, makes
// it the fallback that ImGui draws for U+FFFD and every other character the font
// lacks, and rebuilds the glyph index, which then ends at the font's highest real
// character instead of U+FFFD. A font without U+FFFD is left as ImGui built it.
void move_replacement_glyph(ImFont& font);

}  // namespace ondalink::ui
