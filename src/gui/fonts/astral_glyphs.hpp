#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

#include "gui/fonts/discovery.hpp"
#include "gui/fonts/freetype.hpp"
#include "gui/fonts/symbols.hpp"

struct ImFont;
struct ImFontAtlas;

namespace ondalink::ui {

// The kAstralSymbols pictographs, drawn from the symbol face and carried into the
// atlas as custom glyphs under their stand-ins (see stand_in_for). ImGui's builder
// cannot do it itself: its glyph ranges stop at U+FFFF.
//
// Use: reserve() every font before atlas.Build(), paint() once right after it,
// before anything converts the atlas to RGBA.
class AstralGlyphs {
 public:
  // A set that draws nothing when the symbol face cannot be opened; symbols the
  // face lacks are reported in `problems` and skipped.
  static AstralGlyphs open(const FaceFile& symbol_face, std::vector<std::string>& problems);

  // Reserves one atlas rectangle per drawable stand-in in `font`, baked at `size_pixels`.
  void reserve(ImFontAtlas& atlas, ImFont* font, float size_pixels);
  // Copies the coverage into the atlas's alpha texture and sets each glyph on its
  // font's baseline (ImGui's builder only knows the ascent once it has run).
  void paint(ImFontAtlas& atlas) const;

 private:
  struct Bitmap {
    int pixel_height = 0;
    std::size_t symbol = 0;
    int width = 0;
    int rows = 0;
    int left = 0;  // pen to left edge
    int top = 0;   // baseline to top edge, upwards
    float advance = 0.0f;
    std::vector<unsigned char> coverage;  // width * rows, top row first

    bool drawable() const { return width > 0 && rows > 0; }
  };
  struct Reservation {
    int rect_id;
    ImFont* font;
    std::size_t bitmap;
  };

  // Index into bitmaps_, rendering on first use.
  std::size_t bitmap_for(int pixel_height, std::size_t symbol);
  Bitmap render(int pixel_height, std::size_t symbol) const;

  FreeTypeLibrary library_;
  FreeTypeFace face_;  // after library_: released first
  std::array<bool, kAstralSymbolCount> present_{};
  std::vector<Bitmap> bitmaps_;
  std::vector<Reservation> reservations_;
};

}  // namespace ondalink::ui
