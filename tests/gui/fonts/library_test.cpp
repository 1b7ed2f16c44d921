// The real fonts, found through fontconfig and baked once for the whole suite.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "gui/fonts/fonts.hpp"
#include "gui/fonts/symbols.hpp"

namespace ondalink::ui {
namespace {

// The size is cut to a whole number for the label: 12.4 reads as "12pt".
std::string describe(float size, FontStyle style) {
  return std::to_string(static_cast<int>(size)) + "pt style " +
         std::to_string(static_cast<int>(style));
}

// The body and the mini-wiki's monospaced text: French text of any kind.
bool is_text_font(float size) { return size <= kBodyFontSize; }

// Loading and baking happen once, and the tests share the result through static members. They only
// read it, so their order does not matter; a test that changed the atlas or the library would
// affect those after it.
class FontLibraryTest : public ::testing::Test {
 protected:
  // A scale other than 1 keeps points and pixels apart: a 13pt font must be 26 pixels high, so
  // mixing up the two units shows.
  static constexpr float kPixelScale = 2.0f;

  static void SetUpTestSuite() {
    atlas_ = std::make_unique<ImFontAtlas>();
    // The atlas comes first because the library is loaded into it and hands out pointers to fonts
    // the atlas owns.
    library_ = std::make_unique<FontLibrary>(FontLibrary::load(*atlas_, kPixelScale));
  }
  static void TearDownTestSuite() {
    // Reverse order of creation: the library goes before the atlas whose fonts it refers to.
    library_.reset();
    atlas_.reset();
  }

  // Whether any pixel of the glyph's rectangle in the alpha texture is set.
  static bool has_ink(const ImFontGlyph& glyph) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    // The pointer is to the atlas's own buffer, one byte per pixel in rows of `width`, and must
    // not be freed here.
    atlas_->GetTexDataAsAlpha8(&pixels, &width, &height);
    // Texture coordinates are fractions of the texture's size, so multiplying gives pixels back.
    // Rounding matters because a product such as 99.99999 would be cut to 99 by a plain cast. The
    // upper bounds are exclusive.
    const int x0 = static_cast<int>(std::lround(glyph.U0 * width));
    const int x1 = static_cast<int>(std::lround(glyph.U1 * width));
    const int y0 = static_cast<int>(std::lround(glyph.V0 * height));
    const int y1 = static_cast<int>(std::lround(glyph.V1 * height));
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (pixels[y * width + x] != 0) return true;
      }
    }
    return false;
  }

  static inline std::unique_ptr<ImFontAtlas> atlas_;
  static inline std::unique_ptr<FontLibrary> library_;
};

TEST_F(FontLibraryTest, FindsEveryFaceWhenTheyAreInstalled) {
  std::string problems;
  // Joined into one string so that a failure prints the whole list of problems, not just their
  // number.
  for (const std::string& problem : library_->problems()) problems += problem + "\n";
  EXPECT_EQ(problems, "");
}

TEST_F(FontLibraryTest, BakesEveryListedFontOnceAtThePixelScale) {
  std::set<const ImFont*> seen;
  for (const auto& [size, style] : kBakedFonts) {
    SCOPED_TRACE(describe(size, style));
    const ImFont* font = library_->get(size, style);
    ASSERT_NE(font, nullptr);
    // insert() reports false for a pointer already in the set, which means get() answered two
    // listed entries with the same font.
    EXPECT_TRUE(seen.insert(font).second) << "shared with another size or style";
    EXPECT_EQ(font->FontSize, size * kPixelScale);
    // Scale brings the font back to points for layout: 13pt is baked at 26 pixels and needs a
    // Scale of 0.5.
    EXPECT_EQ(font->FontSize * font->Scale, size);
  }
  // With the listed fonts shown to be distinct above, equal counts mean the atlas holds no others.
  EXPECT_EQ(atlas_->Fonts.Size, static_cast<int>(std::size(kBakedFonts))) << "fonts nobody asked for";
  // ImGui takes the first font of the atlas when no default is set, so the order of baking decides
  // what plain text looks like.
  EXPECT_EQ(library_->body(), atlas_->Fonts[0]) << "ImGui's default font should be the body font";
}

TEST_F(FontLibraryTest, GetFallsBackToTheNearestSizeOfTheStyle) {
  // The nearest size is sought within the style asked for. Regular 18 is 4 from 22 and 5 from 13,
  // so it gets 22; Strong 22 is 9 from 13 and 14 from 36, so it gets 13. Strong 0 and 100 lie
  // outside the baked range and get its two ends, 10 and 36.
  const struct {
    FontStyle style;
    float asked;
    float baked;
  } cases[] = {
      {FontStyle::Regular, 12.0f, 13.0f}, {FontStyle::Regular, 18.0f, 22.0f},
      {FontStyle::Strong, 12.4f, 12.0f},  {FontStyle::Strong, 22.0f, 13.0f},
      {FontStyle::Strong, 0.0f, 10.0f},   {FontStyle::Strong, 100.0f, 36.0f},
      {FontStyle::Italic, 36.0f, 13.0f},  {FontStyle::Mono, 10.0f, 13.0f},
      {FontStyle::MonoStrong, 36.0f, 13.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(describe(c.asked, c.style));
    const ImFont* font = library_->get(c.asked, c.style);
    EXPECT_EQ(font, library_->get(c.baked, c.style));
    // Comparing pointers is not enough: if the expected size were not baked, both calls could fall
    // back to the same font. The pixel size rules that out.
    EXPECT_EQ(font->FontSize, c.baked * kPixelScale);
  }
}

TEST_F(FontLibraryTest, EveryFontDrawsTheInterfaceCharacters) {
  constexpr char32_t kTextOnly[] = {U'Œ', U'œ', U'ő', U'–', U'—', U'’', U'“', U'…', U'•', U'€', U'«', U'»'};
  for (const auto& [size, style] : kBakedFonts) {
    const ImFont* font = library_->get(size, style);
    for (const char32_t symbol : kSymbols) {
      // Visible is checked as well as presence, since a glyph can have an entry and an advance but
      // nothing to draw, as a space does.
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(symbol));
      EXPECT_TRUE(glyph && glyph->Visible)
          << describe(size, style) << " lacks U+" << std::hex << static_cast<unsigned>(symbol);
    }
    // Fonts above the body size need only the symbols; the typographic characters below are
    // required of the text fonts alone.
    if (!is_text_font(size)) continue;
    for (const char32_t character : kTextOnly) {
      EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(character)), nullptr)
          << describe(size, style) << " lacks U+" << std::hex << static_cast<unsigned>(character);
    }
  }
}

// The stand-ins are measured against ⏰, a Symbola pictograph that ImGui's builder
// placed itself: an unplaced stand-in hangs from the top of the line instead.
TEST_F(FontLibraryTest, AstralStandInsArePaintedAndSitOnTheTextLine) {
  for (const auto& [size, style] : kBakedFonts) {
    const ImFont* font = library_->get(size, style);
    const ImFontGlyph* clock = font->FindGlyphNoFallback(static_cast<ImWchar>(U'⏰'));
    ASSERT_NE(clock, nullptr);
    // The tolerance grows with the font: at 13pt and a scale of 2 it is 0.12 * 26, about 3.1
    // pixels.
    const float tolerance = 0.12f * font->FontSize;
    for (std::size_t i = 0; i < kAstralSymbolCount; ++i) {
      SCOPED_TRACE(describe(size, style) + " stand-in " + std::to_string(i));
      const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(stand_in_for(i)));
      ASSERT_NE(glyph, nullptr);
      EXPECT_GT(glyph->AdvanceX, 0.0f);
      // A glyph's entry and metrics can be right while its place in the texture was left empty, so
      // the pixels themselves are read.
      EXPECT_TRUE(has_ink(*glyph)) << "rectangle left blank";
      EXPECT_NEAR(glyph->Y0, clock->Y0, tolerance);
      EXPECT_NEAR(glyph->Y1, clock->Y1, tolerance);
    }
  }
}

// ImGui sizes a font's glyph index to its highest code point: one glyph at U+FFFD
// or in the private-use area would make it 64 K entries long in every font.
TEST_F(FontLibraryTest, GlyphIndexEndsWithTheRealCharacters) {
  for (int i = 0; i < atlas_->Fonts.Size; ++i) {
    const ImFont* font = atlas_->Fonts[i];
    SCOPED_TRACE("font " + std::to_string(i));
    // The index has one entry for each code point up to the highest glyph, so its size shows how
    // far the glyphs reach. The bound leaves room for the symbols and stays far below 64 K.
    EXPECT_LT(font->IndexLookup.Size, 0x3000);
    EXPECT_EQ(font->IndexAdvanceX.Size, font->IndexLookup.Size);
    // ImGui's second choice for an ellipsis is U+0085, among the glyphs moved to the C1 controls.
    EXPECT_TRUE(font->EllipsisChar == 0x2026 || font->EllipsisChar == static_cast<ImWchar>(-1))
        << std::hex << font->EllipsisChar;
  }
}

// Width of `utf8` as the layout measures it, in the font's own pixels.
float width_of(const ImFont& font, const std::string& utf8) {
  // A wrap width of 0 turns wrapping off and FLT_MAX sets no limit on the line. Measured at the
  // font's own size the scale is 1, so the result is the plain sum of the advances.
  return font.CalcTextSizeA(font.FontSize, FLT_MAX, 0.0f, utf8.data(), utf8.data() + utf8.size()).x;
}

TEST_F(FontLibraryTest, WhatCannotBeDrawnShowsTheReplacementGlyph) {
  // `replacements` counts glyphs, not bytes: the two bytes of the truncated sequence give one,
  // while the two birds give two with a space between them that is measured separately.
  const struct {
    const char* what;
    std::string text;
    int replacements;
  } cases[] = {
      {"U+FFFD", "\uFFFD", 1},
      {"a byte that is not UTF-8", "\xFF", 1},
      {"a truncated sequence", "\xE2\x82", 1},
      {"a character above U+FFFF reaching ImGui as it is", "🦜", 1},
      {"an astral character without a stand-in", display_text("🦜 🐧"), 2},
      {"a C1 control", display_text("\xC2\x85"), 1},
      {"a character no range holds", "Ж", 1},
  };
  for (const auto& [size, style] : kBakedFonts) {
    const ImFont* font = library_->get(size, style);
    SCOPED_TRACE(describe(size, style));
    const ImFontGlyph* replacement = font->FindGlyphNoFallback(static_cast<ImWchar>(kReplacementGlyph));
    ASSERT_NE(replacement, nullptr);
    EXPECT_TRUE(replacement->Visible && has_ink(*replacement));
    // ImGui draws FallbackGlyph for code points the font lacks, so the replacement has to be this
    // very glyph for the widths below to hold.
    EXPECT_EQ(font->FallbackGlyph, replacement);
    EXPECT_EQ(font->FindGlyph(static_cast<ImWchar>(kReplacementCharacter)), replacement);
    const float space = font->FindGlyph(' ')->AdvanceX;
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      // Counting bytes is enough, because in UTF-8 the byte 0x20 occurs only as a space.
      const int spaces = static_cast<int>(std::count(c.text.begin(), c.text.end(), ' '));
      EXPECT_FLOAT_EQ(width_of(*font, c.text), c.replacements * replacement->AdvanceX + spaces * space);
    }
    const std::string shown = display_text("📻🔴📥🔍🗑");  // the first five kAstralSymbols
    float stand_ins = 0.0f;
    for (std::size_t i = 0; i < 5; ++i) stand_ins += font->FindGlyph(static_cast<ImWchar>(stand_in_for(i)))->AdvanceX;
    EXPECT_FLOAT_EQ(width_of(*font, shown), stand_ins);
  }
}

}  // namespace
}  // namespace ondalink::ui
