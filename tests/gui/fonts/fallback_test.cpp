// Missing or broken faces: the library still gives a font for every size and style.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "gui/fonts/baking.hpp"
#include "gui/fonts/discovery.hpp"
#include "gui/fonts/fonts.hpp"
#include "gui/fonts/symbols.hpp"

namespace ondalink::ui {
namespace {

// Matches a fragment of a message, so a test can name the words that matter without repeating the
// full text; an empty list gives false.
bool mentions(const std::vector<std::string>& problems, const std::string& words) {
  for (const std::string& problem : problems) {
    if (problem.find(words) != std::string::npos) return true;
  }
  return false;
}

// The ASSERT leaves only this helper when a font is null, so the calling test goes on. Sizes are
// in points and FontSize in pixels: 10pt at a scale of 1.5 must give 15.
void expect_every_font_at(const FontLibrary& library, float pixel_scale) {
  for (const auto& [size, style] : kBakedFonts) {
    const ImFont* font = library.get(size, style);
    ASSERT_NE(font, nullptr) << size << "pt style " << static_cast<int>(style);
    EXPECT_EQ(font->FontSize, size * pixel_scale);
    EXPECT_NE(font->FindGlyphNoFallback('A'), nullptr);
  }
}

TEST(FontFallbackTest, NoFaceAtAllFallsBackToImGuisBuiltInFont) {
  ImFontAtlas atlas;
  const FontLibrary library = bake_font_library(atlas, 1.5f, FaceFiles{}, {});

  EXPECT_TRUE(atlas.IsBuilt());
  expect_every_font_at(library, 1.5f);
  EXPECT_TRUE(mentions(library.problems(), "built-in font"));
  // FindGlyphNoFallback returns null for a code point the font lacks, where FindGlyph would hand
  // back the fallback glyph and hide the absence.
  EXPECT_EQ(library.body()->FindGlyphNoFallback(static_cast<ImWchar>(stand_in_for(0))), nullptr);
}

TEST(FontFallbackTest, MissingStylesAreSynthesisedFromTheRegularFaces) {
  std::vector<std::string> discovery_problems;
  const FaceFiles installed = discover_faces(discovery_problems);
  ASSERT_TRUE(installed[Face::Sans] && installed[Face::Mono]) << "needs fonts-dejavu-core";

  const std::string not_a_font = ::testing::TempDir() + "font_fallback_test_not_a_font.ttf";
  // The temporary stream is closed at the end of this statement, so the text is on disk before
  // baking opens the file.
  std::ofstream(not_a_font) << "this is not a TrueType file";
  FaceFiles faces;
  faces[Face::Sans] = installed[Face::Sans];
  faces[Face::Mono] = installed[Face::Mono];
  // Two kinds of broken face are mixed here: a path that does not exist, and below it a file that
  // exists but holds no font. The italic and bold monospaced faces are left unset, a third case.
  faces[Face::SansBold] = FaceFile{"/nonexistent/DejaVuSans-Bold.ttf", 0};
  faces[Face::Symbols] = FaceFile{not_a_font, 0};

  ImFontAtlas atlas;
  const FontLibrary library = bake_font_library(atlas, 1.0f, faces, {});
  // Removed once baking is over and before the checks, so a failed ASSERT below does not leave the
  // file behind.
  std::remove(not_a_font.c_str());

  expect_every_font_at(library, 1.0f);
  EXPECT_TRUE(mentions(library.problems(), "bold text uses DejaVu Sans with synthetic bold"));
  EXPECT_TRUE(mentions(library.problems(), "italic text uses DejaVu Sans with synthetic slant"));
  EXPECT_TRUE(mentions(library.problems(),
                       "bold monospaced text uses DejaVu Sans Mono with synthetic bold"));
  EXPECT_TRUE(mentions(library.problems(), not_a_font));

  const ImFont* regular = library.get(kBodyFontSize, FontStyle::Regular);
  const ImFont* bold = library.get(kBodyFontSize, FontStyle::Strong);
  // Two styles sharing one font would make the width comparison below meaningless, so the test
  // stops here.
  ASSERT_NE(regular, bold);
  EXPECT_GT(bold->FindGlyphNoFallback('H')->AdvanceX, regular->FindGlyphNoFallback('H')->AdvanceX)
      << "synthetic bold widens the glyphs";
  EXPECT_NE(regular->FindGlyphNoFallback(static_cast<ImWchar>(U'é')), nullptr);
  EXPECT_EQ(regular->FindGlyphNoFallback(static_cast<ImWchar>(stand_in_for(0))), nullptr);
}

}  // namespace
}  // namespace ondalink::ui
