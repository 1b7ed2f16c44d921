#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "gui/fonts/fonts.hpp"
#include "gui/fonts/symbols.hpp"

namespace ondalink::ui {
namespace {

// Encodes one code point as UTF-8, six bits to each continuation byte. For example U+1F4FB gives
// F0, then 80|1F = 9F, 80|13 = 93 and 80|3B = BB. Surrogates and values above U+10FFFF are not
// rejected, so callers must pass valid code points.
std::string utf8(char32_t code_point) {
  std::string out;
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
  return out;
}

// The index is a position in kAstralSymbols; the tables below use 0 for 📻 and 4 for 🗑.
std::string stand_in(std::size_t astral_index) { return utf8(stand_in_for(astral_index)); }

bool has_four_byte_lead(std::string_view text) {
  for (const char c : text) {
    // The cast is needed where char is signed: bytes from 0x80 up would be negative and never
    // reach 0xF0. Bytes F5 to FF, which never occur in valid UTF-8, count too.
    if (static_cast<unsigned char>(c) >= 0xF0) return true;
  }
  return false;
}

TEST(DisplayTextTest, ConvertsWhatTheAtlasCannotShow) {
  const struct {
    const char* what;
    std::string input;
    std::string shown;
  } cases[] = {
      {"plain text", "Prêt (memories.db actif) ★ ⏰ ± \u00A0€", "Prêt (memories.db actif) ★ ⏰ ± \u00A0€"},
      {"empty", "", ""},
      {"emoji selector dropped", "✈️ AVIATION", "✈ AVIATION"},
      {"selector alone", "\xEF\xB8\x8F", ""},
      {"known astral", "📻 RADIODIFFUSION (SWL)", stand_in(0) + " RADIODIFFUSION (SWL)"},
      {"known astral with selector", "🗑️ Supprimer", stand_in(4) + " Supprimer"},
      {"C1 controls, where the stand-ins live", "a\xC2\x80" "b\xC2\x86" "c\xC2\x9F", "a\uFFFDb\uFFFDc\uFFFD"},
      {"lone C2 at the end", "a\xC2", "a\xC2"},
      {"unknown astral", "🦜 perroquet", "\uFFFD perroquet"},
      {"truncated astral at the end", "abc\xF0\x9F\x93", "abc\uFFFD\x9F\x93"},
      {"astral lead followed by ASCII", "\xF0\x9FXY", "\uFFFD\x9FXY"},
      {"bytes that never start UTF-8", "\xFF\xF5x", "\uFFFD\uFFFDx"},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\uFFFD\x90\x80\x80"},
      {"overlong four bytes", "\xF0\x80\x81\x81", "\uFFFD\x80\x81\x81"},
      {"other invalid bytes pass through", "a\x80\xC3 \xEF\xB8", "a\x80\xC3 \xEF\xB8"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string shown = display_text(c.input);
    EXPECT_EQ(shown, c.shown);
    EXPECT_FALSE(has_four_byte_lead(shown));
  }
}

TEST(DisplayTextTest, EveryAstralSymbolBecomesItsStandIn) {
  for (std::size_t i = 0; i < kAstralSymbolCount; ++i) {
    // The brackets show that the text on both sides of the symbol survives.
    EXPECT_EQ(display_text("[" + utf8(kAstralSymbols[i]) + "]"), "[" + utf8(stand_in_for(i)) + "]")
        << i;
  }
}

TEST(EditedTextTest, AnEditKeepsWhatTheDisplayCouldNotHold) {
  const struct {
    const char* what;
    std::string original;
    std::string shown_after_edit;
    std::string stored;
  } cases[] = {
      {"unedited, kept byte for byte", "✈️ AVIATION", "✈ AVIATION", "✈️ AVIATION"},
      {"a stand-in becomes its character", "📻 RADIODIFFUSION", stand_in(0) + " RADIODIFFUSION 2", "📻 RADIODIFFUSION 2"},
      {"the selector follows its character", "✈️ AVIATION", "✈ AVIATION & VOLMET", "✈️ AVIATION & VOLMET"},
      {"the selector follows a stand-in's character", "🗑️ Supprimer", stand_in(4) + " Supprimer tout", "🗑️ Supprimer tout"},
      {"an unknown character comes back in its place", "🦜 a 🐧 b", "\uFFFD a \uFFFD bc", "🦜 a 🐧 bc"},
      {"a C1 control comes back", "A\xC2\x85" "B", "A\uFFFDBC", "A\xC2\x85" "BC"},
      {"a real U+FFFD keeps its place", "\uFFFD 🦜", "\uFFFD \uFFFD!", "\uFFFD 🦜!"},
      {"one deleted", "🦜 a", "a", "a"},
      {"plain text", "COM3", "COM7", "COM7"},
  };
  // Placeholders are matched with the original's characters in order: in "🦜 a 🐧 b" the first
  // U+FFFD gives back 🦜 and the second 🐧. A U+FFFD really present in the original uses up its own
  // turn, so the next one still finds 🦜.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The edited text comes first and the original second; both are strings, so swapping them
    // would still compile.
    EXPECT_EQ(edited_text(c.shown_after_edit, c.original), c.stored);
  }
}

}  // namespace
}  // namespace ondalink::ui
