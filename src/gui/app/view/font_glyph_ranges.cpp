/*
 * Builds ImGui's glyph range lists at compile time: pairs of first and last character, ended by a
 * zero. Both lists append the same symbols after their own blocks, and the two accessors return
 * pointers into static arrays, which stay valid while ImGui reads them to build the atlas.
 */
#include "gui/app/view/font_glyph_ranges.hpp"

#include <array>
#include <cstddef>

#include "gui/app/view/font_symbols.hpp"

namespace ondalink::ui {
namespace {

constexpr ImWchar kTextBlocks[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 Supplement
    0x0100, 0x017F,  // Latin Extended-A
    0x2010, 0x205E,  // general punctuation: – — ‘ ’ “ ” … •
    0x20AC, 0x20AC,  // €
};
constexpr ImWchar kCompactBlocks[] = {
    0x0020, 0x00FF,  // Basic Latin, Latin-1 Supplement
};

// `blocks`, then every symbol as a one-character range, then the terminating zero.
template <std::size_t BlockCount>
constexpr auto with_symbols(const ImWchar (&blocks)[BlockCount]) {
  // BlockCount counts bounds, not pairs: the compact list needs 2 slots for its block, two per
  // symbol and one for the zero.
  std::array<ImWchar, BlockCount + 2 * std::size(kSymbols) + 1> ranges{};
  std::size_t n = 0;
  for (const ImWchar bound : blocks) ranges[n++] = bound;
  for (const char32_t symbol : kSymbols) {
    ranges[n++] = static_cast<ImWchar>(symbol);
    ranges[n++] = static_cast<ImWchar>(symbol);
  }
  ranges[n] = 0;
  return ranges;
}

// The casts in with_symbols() would silently cut a wider value: U+1F4FB would become U+F4FB.
constexpr bool symbols_fit_in_imwchar() {
  for (const char32_t symbol : kSymbols) {
    if (symbol > 0xFFFF) return false;
  }
  return true;
}
static_assert(symbols_fit_in_imwchar(),
              "kSymbols is for the BMP; astral characters go in kAstralSymbols");

constexpr auto kTextRanges = with_symbols(kTextBlocks);
constexpr auto kCompactRanges = with_symbols(kCompactBlocks);

}  // namespace

const ImWchar* text_glyph_ranges() { return kTextRanges.data(); }
const ImWchar* compact_glyph_ranges() { return kCompactRanges.data(); }

}  // namespace ondalink::ui
