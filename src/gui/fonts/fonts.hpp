#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ImFont;
struct ImFontAtlas;

namespace ondalink::ui {

struct FaceFiles;

enum class FontStyle : std::uint8_t { Regular, Strong, Italic, Mono, MonoStrong };

// Body text size, in points.
inline constexpr float kBodyFontSize = 13.0f;

struct FontVariant {
  float size;  // points
  FontStyle style;
};

// Every size and style the interface draws with, and only those: each one baked
// costs atlas space and memory. FontLibrary::get() answers any other request with
// the nearest size baked in the style, so text in a new size or style needs its entry here.
inline constexpr FontVariant kBakedFonts[] = {
    {10.0f, FontStyle::Regular}, {11.0f, FontStyle::Regular}, {kBodyFontSize, FontStyle::Regular},
    {22.0f, FontStyle::Regular}, {36.0f, FontStyle::Regular},
    {10.0f, FontStyle::Strong}, {11.0f, FontStyle::Strong}, {12.0f, FontStyle::Strong},
    {kBodyFontSize, FontStyle::Strong}, {36.0f, FontStyle::Strong},
    {10.0f, FontStyle::Italic}, {11.0f, FontStyle::Italic}, {kBodyFontSize, FontStyle::Italic},
    {kBodyFontSize, FontStyle::Mono},
    {kBodyFontSize, FontStyle::MonoStrong},
};

// The program's fonts, baked once into one ImGui font atlas.
//
// Each font is rasterised at size * pixel_scale pixels (its ImFont::FontSize) and
// carries ImFont::Scale = 1 / pixel_scale, so ImGui lays it out at `size` points
// while the texture keeps the display's full resolution. The body font is the
// atlas's first font, which ImGui uses when nothing is pushed.
class FontLibrary {
 public:
  // Finds the faces through fontconfig and bakes every font of kBakedFonts
  // into `atlas`, rasterised at `pixel_scale` pixels per point and
  // shown at point size. When a face is missing the nearest available one (in
  // the end ImGui's built-in font) stands in; problems() says what was missing.
  // Replaces whatever `atlas` held, and leaves it built with its input data
  // (face files, custom rectangles) already released: it cannot be rebuilt, only
  // cleared and loaded again.
  static FontLibrary load(ImFontAtlas& atlas, float pixel_scale);

  // The font for a size and style; the nearest baked size when `size` was not baked.
  // Never null once loaded.
  ImFont* get(float size, FontStyle style = FontStyle::Regular) const;
  ImFont* body() const { return get(kBodyFontSize); }

  const std::vector<std::string>& problems() const { return problems_; }

 private:
  struct Entry {
    float size;
    FontStyle style;
    ImFont* font;
  };
  std::vector<Entry> entries_;
  ImFont* fallback_ = nullptr;
  std::vector<std::string> problems_;

  friend FontLibrary bake_font_library(ImFontAtlas& atlas, float pixel_scale,
                                       const FaceFiles& faces, std::vector<std::string> problems);
};

// Text as the font atlas can show it: ImGui here stores characters in 16 bits, so
// characters above U+FFFF (📻 🔴 📥 🔍 🗑 …) are replaced by the stand-ins the
// atlas carries for them (C1 control code points), other ones by U+FFFD, and so
// are real C1 controls; U+FE0F is dropped. Everything that reaches ImGui goes
// through this; stored data keeps the real characters.
std::string display_text(std::string_view utf8);
// The stored text after an edit of its display_text() form: stand-ins become their
// characters again, and what the display could not hold (characters shown as U+FFFD,
// variation selectors) is put back where the original had it.
std::string edited_text(std::string_view shown, std::string_view original);

}  // namespace ondalink::ui
