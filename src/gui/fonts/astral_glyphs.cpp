/*
 * Renders pictographs with FreeType and gets them into an ImGui atlas in two steps around its
 * build. open() notes which symbols the face has; reserve() renders each one at the font's pixel
 * height and books a rectangle of that size; paint() copies the pixels once the build has placed
 * the rectangles. Bitmaps are cached by height and symbol, so fonts of the same height share them,
 * and a reservation ties a rectangle and a font to a cached bitmap.
 */
#include "gui/fonts/astral_glyphs.hpp"

#include <imgui.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ondalink::ui {
namespace {

std::string code_point_label(char32_t code_point) {
  char label[16];
  std::snprintf(label, sizeof label, "U+%04X", static_cast<unsigned>(code_point));
  return label;
}

// Sized the way ImGui's FreeType builder sizes the fonts it bakes, so a stand-in
// matches the Symbola glyphs merged into the same font.
bool set_pixel_height(FT_Face face, int pixel_height) {
  // FreeType takes sizes in 64ths of a pixel: 18 pixels become 1152. The width stays zero, which
  // makes it follow the height.
  FT_Size_RequestRec request{};
  request.type = FT_SIZE_REQUEST_TYPE_REAL_DIM;
  request.height = static_cast<FT_Long>(pixel_height) * 64;
  return FT_Request_Size(face, &request) == 0;
}

// IndexLookup is filled by the atlas build and reaches only as far as the font's highest
// character, hence the bounds check; -1 marks a gap within it. The result points into font.Glyphs,
// so it must not be kept while glyphs are added.
ImFontGlyph* find_glyph(ImFont& font, char32_t code_point) {
  if (code_point >= static_cast<char32_t>(font.IndexLookup.Size)) return nullptr;
  const ImWchar index = font.IndexLookup[static_cast<int>(code_point)];
  if (index == static_cast<ImWchar>(-1)) return nullptr;
  return &font.Glyphs[index];
}

}  // namespace

AstralGlyphs AstralGlyphs::open(const FaceFile& symbol_face, std::vector<std::string>& problems) {
  AstralGlyphs glyphs;
  glyphs.library_ = open_freetype();
  if (glyphs.library_)
    glyphs.face_ = open_face(glyphs.library_.get(), symbol_face.path.c_str(), symbol_face.index);
  // Covers both a library that did not start and a face that did not open. With face_ null,
  // reserve() returns at once and paint() finds no reservations.
  if (!glyphs.face_) {
    problems.push_back("font: " + symbol_face.path + " cannot be read; pictographs will not show");
    return glyphs;
  }
  for (std::size_t i = 0; i < kAstralSymbolCount; ++i) {
    glyphs.present_[i] = FT_Get_Char_Index(glyphs.face_.get(), kAstralSymbols[i]) != 0;
    if (!glyphs.present_[i]) {
      problems.push_back("font: " + std::string(face_name(Face::Symbols)) + " has no glyph for " +
                         code_point_label(kAstralSymbols[i]));
    }
  }
  return glyphs;
}

void AstralGlyphs::reserve(ImFontAtlas& atlas, ImFont* font, float size_pixels) {
  if (!face_) return;
  // The builder rasterises at whole pixels: (uint32_t)SizePixels.
  const int pixel_height = static_cast<int>(size_pixels);
  for (std::size_t symbol = 0; symbol < kAstralSymbolCount; ++symbol) {
    if (!present_[symbol]) continue;
    // May grow bitmaps_ and move its elements, so the reference below is taken afterwards and the
    // reservation stores an index, not a pointer.
    const std::size_t index = bitmap_for(pixel_height, symbol);
    const Bitmap& bitmap = bitmaps_[index];
    if (!bitmap.drawable()) continue;
    // The vertical offset stays 0 here; paint() sets the real one.
    const int rect_id = atlas.AddCustomRectFontGlyph(
        font, static_cast<ImWchar>(stand_in_for(symbol)), bitmap.width, bitmap.rows, bitmap.advance,
        ImVec2(static_cast<float>(bitmap.left), 0.0f));
    reservations_.push_back({rect_id, font, index});
  }
}

void AstralGlyphs::paint(ImFontAtlas& atlas) const {
  unsigned char* pixels = nullptr;
  int texture_width = 0;
  int texture_height = 0;
  atlas.GetTexDataAsAlpha8(&pixels, &texture_width, &texture_height);
  if (!pixels) return;

  for (const Reservation& reservation : reservations_) {
    const ImFontAtlasCustomRect* rect = atlas.GetCustomRectByIndex(reservation.rect_id);
    const Bitmap& bitmap = bitmaps_[reservation.bitmap];
    if (!rect->IsPacked() || rect->X + bitmap.width > texture_width ||
        rect->Y + bitmap.rows > texture_height) {
      continue;
    }
    // The alpha texture has one byte per pixel, so texture_width is also the distance between
    // rows.
    for (int row = 0; row < bitmap.rows; ++row) {
      std::memcpy(pixels + (rect->Y + row) * texture_width + rect->X,
                  bitmap.coverage.data() + static_cast<std::size_t>(row) * bitmap.width,
                  static_cast<std::size_t>(bitmap.width));
    }
    // ImGui places a builder glyph at round(Ascent) - bitmap_top; the same here.
    ImFontGlyph* glyph = find_glyph(*reservation.font, stand_in_for(bitmap.symbol));
    if (!glyph) continue;
    // With an ascent of 14.6, a top of 12 and 14 rows, Y0 is 15 - 12 = 3 and Y1 is 17.
    glyph->Y0 = std::floor(reservation.font->Ascent + 0.5f) - static_cast<float>(bitmap.top);
    glyph->Y1 = glyph->Y0 + static_cast<float>(bitmap.rows);
  }
}

std::size_t AstralGlyphs::bitmap_for(int pixel_height, std::size_t symbol) {
  for (std::size_t i = 0; i < bitmaps_.size(); ++i) {
    if (bitmaps_[i].pixel_height == pixel_height && bitmaps_[i].symbol == symbol) return i;
  }
  // A failed render is stored too, as an empty bitmap, so it is not tried again for the next font
  // of that height.
  bitmaps_.push_back(render(pixel_height, symbol));
  return bitmaps_.size() - 1;
}

// Each early return leaves width and rows at 0, so drawable() is false and reserve() skips the
// symbol.
AstralGlyphs::Bitmap AstralGlyphs::render(int pixel_height, std::size_t symbol) const {
  Bitmap bitmap;
  bitmap.pixel_height = pixel_height;
  bitmap.symbol = symbol;
  FT_Face face = face_.get();
  // The face keeps the size of the previous render, so it is set again before each load.
  if (!set_pixel_height(face, pixel_height)) return bitmap;
  if (FT_Load_Char(face, kAstralSymbols[symbol],
                   FT_LOAD_RENDER | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) {
    return bitmap;
  }
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& source = slot->bitmap;
  if (source.pixel_mode != FT_PIXEL_MODE_GRAY || source.buffer == nullptr) return bitmap;

  bitmap.width = static_cast<int>(source.width);
  bitmap.rows = static_cast<int>(source.rows);
  bitmap.left = slot->bitmap_left;
  bitmap.top = slot->bitmap_top;
  // Rounds up from 64ths: 1152 gives 18, 1153 gives 19.
  bitmap.advance =
      static_cast<float>((slot->advance.x + 63) / 64);  // whole pixels, as the builder does
  bitmap.coverage.resize(static_cast<std::size_t>(bitmap.width) *
                         static_cast<std::size_t>(bitmap.rows));
  // A negative pitch means the rows are stored bottom first.
  const int pitch = source.pitch;
  // The copy is needed because the next FT_Load_Char reuses the slot. Source rows may be padded,
  // so they are stepped by the pitch and packed to the width; with 10 rows and a negative pitch,
  // row 0 comes from stored row 9.
  for (int row = 0; row < bitmap.rows; ++row) {
    const int stored_row = pitch >= 0 ? row : bitmap.rows - 1 - row;
    std::memcpy(
        bitmap.coverage.data() + static_cast<std::size_t>(row) * bitmap.width,
        source.buffer + static_cast<std::ptrdiff_t>(stored_row) * (pitch >= 0 ? pitch : -pitch),
        static_cast<std::size_t>(bitmap.width));
  }
  return bitmap;
}

}  // namespace ondalink::ui
