// The real fonts, found through fontconfig and baked once for the whole suite.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "gui/app/view/font_style_sources.hpp"
#include "gui/app/view/font_symbols.hpp"
#include "gui/app/view/fonts.hpp"

namespace ondalink::ui {
namespace {

// The size is cut to a whole number, so a requested 12.4 appears as 12 in failure messages.
std::string describe(float size, FontStyle style) {
  return std::to_string(static_cast<int>(size)) + "pt style " +
         std::to_string(static_cast<int>(style));
}

// Tells which fonts must also hold the typographic characters in kTextOnly. Sizes above the body
// size and both mono styles are only checked for the symbols.
bool is_text_font(float size, FontStyle style) {
  return size <= kBodyFontSize && style != FontStyle::Mono && style != FontStyle::MonoStrong;
}

// The atlas and library are static because baking every face is slow work to repeat; the tests
// only read from them, so sharing is harmless to their order.
class FontLibraryTest : public ::testing::Test {
 protected:
  // A scale other than 1 keeps the baked pixel size and the layout size apart, so that mixing them
  // up shows in the size checks.
  static constexpr float kPixelScale = 2.0f;

  static void SetUpTestSuite() {
    atlas_ = std::make_unique<ImFontAtlas>();
    library_ = std::make_unique<FontLibrary>(FontLibrary::load(*atlas_, kPixelScale));
  }
  static void TearDownTestSuite() {
    // The library was loaded into the atlas, so it is released first, while the atlas still
    // exists.
    library_.reset();
    atlas_.reset();
  }

  // Whether any pixel of the glyph's rectangle in the alpha texture is set.
  static bool has_ink(const ImFontGlyph& glyph) {
    unsigned char* pixels = nullptr;
    int width = 0;
    int height = 0;
    atlas_->GetTexDataAsAlpha8(&pixels, &width, &height);
    // Texture coordinates run from 0 to 1, so multiplying by the texture size gives pixel edges.
    // Rounding matters: a product such as 127.9999 would be cut to 127 and take in a column of the
    // neighbouring glyph.
    const int x0 = static_cast<int>(std::lround(glyph.U0 * width));
    const int x1 = static_cast<int>(std::lround(glyph.U1 * width));
    const int y0 = static_cast<int>(std::lround(glyph.V0 * height));
    const int y1 = static_cast<int>(std::lround(glyph.V1 * height));
    // The right and bottom edges are excluded, and an empty rectangle therefore counts as having
    // no ink.
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        if (pixels[y * width + x] != 0) return true;
      }
    }
    return false;
  }

  // Both stay null until SetUpTestSuite() has run.
  static inline std::unique_ptr<ImFontAtlas> atlas_;
  static inline std::unique_ptr<FontLibrary> library_;
};

TEST_F(FontLibraryTest, FindsEveryFaceWhenTheyAreInstalled) {
  std::string problems;
  // Joining the messages makes a failure print every problem at once. The test depends on the
  // fonts installed on the machine.
  for (const std::string& problem : library_->problems()) problems += problem + "\n";
  EXPECT_EQ(problems, "");
}

TEST_F(FontLibraryTest, BakesEverySizeAndStyleOnceAtThePixelScale) {
  std::set<const ImFont*> seen;
  for (const FontStyle style : kFontStyles) {
    for (const float size : kFontSizes) {
      SCOPED_TRACE(describe(size, style));
      const ImFont* font = library_->get(size, style);
      ASSERT_NE(font, nullptr);
      // insert() reports false for a pointer already in the set, which catches two pairs of size
      // and style served by the same font.
      EXPECT_TRUE(seen.insert(font).second) << "shared with another size or style";
      // Glyphs are baked at the pixel size and scaled back for layout: size 13 is baked at 26 and
      // needs a Scale of 0.5 to measure 13 again.
      EXPECT_EQ(font->FontSize, size * kPixelScale);
      EXPECT_EQ(font->FontSize * font->Scale, size);
    }
  }
  // ImGui takes the first font of the atlas when no default is set, so the order of loading
  // matters.
  EXPECT_EQ(library_->body(), atlas_->Fonts[0]) << "ImGui's default font should be the body font";
}

// 16 lies 3 from 13 and 6 from 22, so it gets 13; 18 lies 5 and 4 away, so it gets 22. Requests of
// 0 and 100 end at the smallest and largest size. Comparing pointers proves that the very same
// font is returned.
TEST_F(FontLibraryTest, GetFallsBackToTheNearestBakedSize) {
  const struct {
    float asked;
    float baked;
  } cases[] = {{12.4f, 12.0f}, {16.0f, 13.0f}, {18.0f, 22.0f}, {0.0f, 10.0f}, {100.0f, 36.0f}};
  for (const FontStyle style : kFontStyles) {
    for (const auto& c : cases) {
      SCOPED_TRACE(describe(c.asked, style));
      EXPECT_EQ(library_->get(c.asked, style), library_->get(c.baked, style));
    }
  }
}

TEST_F(FontLibraryTest, EveryFontDrawsTheInterfaceCharacters) {
  constexpr char32_t kTextOnly[] = {U'Œ', U'ő', U'–', U'—', U'’', U'“', U'…', U'•', U'€'};
  for (const FontStyle style : kFontStyles) {
    for (const float size : kFontSizes) {
      const ImFont* font = library_->get(size, style);
      for (const char32_t symbol : kSymbols) {
        // The lookup without fallback returns null for a missing character; the ordinary one would
        // return the replacement glyph and hide the gap.
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(symbol));
        EXPECT_TRUE(glyph && glyph->Visible)
            << describe(size, style) << " lacks U+" << std::hex << static_cast<unsigned>(symbol);
      }
      if (!is_text_font(size, style)) continue;
      for (const char32_t character : kTextOnly) {
        EXPECT_NE(font->FindGlyphNoFallback(static_cast<ImWchar>(character)), nullptr)
            << describe(size, style) << " lacks U+" << std::hex << static_cast<unsigned>(character);
      }
    }
  }
}

// The stand-ins are measured against ⏰, a Symbola pictograph that ImGui's builder
// placed itself: an unplaced stand-in hangs from the top of the line instead.
TEST_F(FontLibraryTest, AstralStandInsArePaintedAndSitOnTheTextLine) {
  for (const FontStyle style : kFontStyles) {
    for (const float size : kFontSizes) {
      const ImFont* font = library_->get(size, style);
      const ImFontGlyph* clock = font->FindGlyphNoFallback(static_cast<ImWchar>(U'⏰'));
      ASSERT_NE(clock, nullptr);
      // Glyph positions are in baked pixels, so the tolerance grows with the font: at size 13,
      // baked at 26, it is 3.12 pixels.
      const float tolerance = 0.12f * font->FontSize;
      for (std::size_t i = 0; i < kAstralSymbolCount; ++i) {
        SCOPED_TRACE(describe(size, style) + " stand-in " + std::to_string(i));
        const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(stand_in_for(i)));
        ASSERT_NE(glyph, nullptr);
        // Without an advance, the following text would be drawn over the symbol.
        EXPECT_GT(glyph->AdvanceX, 0.0f);
        // A glyph can be registered with a valid rectangle whose pixels were never painted, which
        // the lookup alone would not reveal.
        EXPECT_TRUE(has_ink(*glyph)) << "rectangle left blank";
        EXPECT_NEAR(glyph->Y0, clock->Y0, tolerance);
        EXPECT_NEAR(glyph->Y1, clock->Y1, tolerance);
      }
    }
  }
}

}  // namespace
}  // namespace ondalink::ui
