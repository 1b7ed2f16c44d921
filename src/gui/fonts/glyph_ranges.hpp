#pragma once

#include <imgui.h>

namespace ondalink::ui {

// Zero-terminated ImGui glyph ranges with static lifetime (the atlas keeps the pointer).
// Both add kSymbols and U+FFFD to their blocks.

// Body-sized text, monospaced too: Basic Latin, Latin-1, Latin Extended-A, general punctuation, €.
const ImWchar* text_glyph_ranges();
// Headline sizes: Basic Latin and Latin-1 only, to keep the atlas small.
const ImWchar* compact_glyph_ranges();

}  // namespace ondalink::ui
