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
    U'\uFFFD',  // what display_text() shows for astral characters without a stand-in
};

// Characters above U+FFFF the interface draws. ImGui's 16-bit ImWchar cannot hold
// them, so each one gets a private-use stand-in (see stand_in_for) painted from the
// symbol face. Add new ones at the end: the position is the stand-in's offset.
inline constexpr char32_t kAstralSymbols[] = {
    U'📻', U'🔴', U'📥', U'🔍', U'🗑',
    U'📡', U'🌍', U'🕐', U'💾', U'📂',
};

inline constexpr char32_t kFirstStandIn = U'\uE000';
inline constexpr std::size_t kAstralSymbolCount = std::size(kAstralSymbols);
static_assert(kFirstStandIn + kAstralSymbolCount <= U'\uF8FF',
              "stand-ins must stay in the private-use area");

constexpr char32_t stand_in_for(std::size_t astral_index) {
  return kFirstStandIn + static_cast<char32_t>(astral_index);
}

constexpr std::optional<std::size_t> astral_index_of(char32_t code_point) {
  for (std::size_t i = 0; i < kAstralSymbolCount; ++i) {
    if (kAstralSymbols[i] == code_point) return i;
  }
  return std::nullopt;
}

}  // namespace ondalink::ui
