#pragma once

#include <cstddef>
#include <iterator>
#include <optional>

namespace ondalink::ui {

// Characters outside the Latin blocks that the interface draws. Every font carries
// them: from DejaVu where it has them, else from the symbol face (Symbola), which
// is merged under each text face. Add new ones here.
inline constexpr char32_t kSymbols[] = {
    U'é', U'è', U'à', U'ç', U'±',
    U'★', U'●', U'○', U'⚙', U'ℹ', U'✏', U'➕', U'➖', U'✈', U'⏰',
    U'▲', U'▼', U'✓', U'✔', U'✖', U'⚠', U'☀', U'☾',
    U'→', U'←', U'↑', U'↓',
};

// What the interface shows for what it cannot draw: bytes that are not UTF-8,
// characters above U+FFFF without a stand-in, characters a font lacks.
inline constexpr char32_t kReplacementCharacter = U'\uFFFD';

// Characters above U+FFFF the interface draws. ImGui's 16-bit ImWchar cannot hold
// them, so each one gets a stand-in (see stand_in_for) painted from the symbol
// face. Add new ones at the end: the position is the stand-in's offset.
inline constexpr char32_t kAstralSymbols[] = {
    U'📻', U'🔴', U'📥', U'🔍', U'🗑',
    U'📡', U'🌍', U'🕐', U'💾', U'📂',
};
inline constexpr std::size_t kAstralSymbolCount = std::size(kAstralSymbols);

// ImGui gives every font a glyph index as long as its highest code point, 6 bytes
// an entry: one glyph near U+FFFF costs each font 390 KB. The glyphs that need a
// code point but stand for no character of their own therefore live in the C1
// controls U+0080–U+009F, which text never shows (display_text() replaces them).
inline constexpr char32_t kFirstControlGlyph = 0x80;
inline constexpr char32_t kLastControlGlyph = 0x9F;

// The U+FFFD glyph, moved here once the atlas is built and made each font's
// fallback: ImGui draws it for U+FFFD and everything else the font lacks.
inline constexpr char32_t kReplacementGlyph = 0x80;

// The astral stand-ins. They start after U+0085, which ImGui would take for an
// ellipsis in the fonts that have no U+2026.
inline constexpr char32_t kFirstStandIn = 0x86;
static_assert(kFirstStandIn + kAstralSymbolCount - 1 <= kLastControlGlyph,
              "stand-ins must stay in the C1 controls");

constexpr char32_t stand_in_for(std::size_t astral_index) {
  return kFirstStandIn + static_cast<char32_t>(astral_index);
}

constexpr bool is_stand_in(char32_t code_point) {
  return code_point >= kFirstStandIn && code_point < stand_in_for(kAstralSymbolCount);
}

constexpr std::optional<std::size_t> astral_index_of(char32_t code_point) {
  for (std::size_t i = 0; i < kAstralSymbolCount; ++i) {
    if (kAstralSymbols[i] == code_point) return i;
  }
  return std::nullopt;
}

}  // namespace ondalink::ui
