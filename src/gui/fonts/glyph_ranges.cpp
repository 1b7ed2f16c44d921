#include "gui/fonts/glyph_ranges.hpp"

#include <array>
#include <cstddef>

#include "gui/fonts/symbols.hpp"

namespace ondalink::ui {
namespace {

// U+0080–U+009F stay out: that is where the stand-ins and the moved U+FFFD go.
constexpr ImWchar kTextBlocks[] = {
    0x0020, 0x007F,  // Basic Latin
    0x00A0, 0x00FF,  // Latin-1 Supplement
    0x0100, 0x017F,  // Latin Extended-A
    0x2010, 0x205E,  // general punctuation: – — ‘ ’ “ ” … •
    0x20AC, 0x20AC,  // €
};
constexpr ImWchar kCompactBlocks[] = {
    0x0020, 0x007F,  // Basic Latin
    0x00A0, 0x00FF,  // Latin-1 Supplement
};

// `blocks`, then every symbol and U+FFFD as one-character ranges, then the terminating zero.
template <std::size_t BlockCount>
constexpr auto with_symbols(const ImWchar (&blocks)[BlockCount]) {
  std::array<ImWchar, BlockCount + 2 * (std::size(kSymbols) + 1) + 1> ranges{};
  std::size_t n = 0;
  for (const ImWchar bound : blocks) ranges[n++] = bound;
  for (const char32_t symbol : kSymbols) {
    ranges[n++] = static_cast<ImWchar>(symbol);
    ranges[n++] = static_cast<ImWchar>(symbol);
  }
  ranges[n++] = static_cast<ImWchar>(kReplacementCharacter);
  ranges[n++] = static_cast<ImWchar>(kReplacementCharacter);
  ranges[n] = 0;
  return ranges;
}

constexpr bool symbols_fit_in_imwchar() {
  for (const char32_t symbol : kSymbols) {
    if (symbol > 0xFFFF) return false;
  }
  return true;
}
static_assert(symbols_fit_in_imwchar(),
              "kSymbols is for the BMP; astral characters go in kAstralSymbols");

template <std::size_t Size>
constexpr bool leaves_control_glyphs_free(const std::array<ImWchar, Size>& ranges) {
  for (std::size_t i = 0; ranges[i] != 0; i += 2) {
    if (ranges[i] <= kLastControlGlyph && ranges[i + 1] >= kFirstControlGlyph) return false;
  }
  return true;
}

constexpr auto kTextRanges = with_symbols(kTextBlocks);
constexpr auto kCompactRanges = with_symbols(kCompactBlocks);
static_assert(leaves_control_glyphs_free(kTextRanges) && leaves_control_glyphs_free(kCompactRanges),
              "the glyphs moved to U+0080–U+009F would clash with the face's own");

}  // namespace

const ImWchar* text_glyph_ranges() { return kTextRanges.data(); }
const ImWchar* compact_glyph_ranges() { return kCompactRanges.data(); }

}  // namespace ondalink::ui
