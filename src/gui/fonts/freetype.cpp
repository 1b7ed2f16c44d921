/*
 * Opens FreeType and font faces as owning pointers that are null on failure; both open_face()
 * overloads end in the same check, so faces from disk and from memory meet the same conditions.
 */
#include "gui/fonts/freetype.hpp"

namespace ondalink::ui {
namespace {

FreeTypeFace usable_or_null(FT_Error error, FT_Face raw_face) {
  if (error != 0) return nullptr;
  // Owned before the checks, so that a rejected face is released on return.
  FreeTypeFace face(raw_face);
  if (!FT_IS_SCALABLE(face) || FT_Select_Charmap(face.get(), FT_ENCODING_UNICODE) != 0)
    return nullptr;
  return face;
}

}  // namespace

FreeTypeLibrary open_freetype() {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return nullptr;
  return FreeTypeLibrary(library);
}

FreeTypeFace open_face(FT_Library library, const char* path, int index) {
  FT_Face face = nullptr;
  const FT_Error error = FT_New_Face(library, path, index, &face);
  return usable_or_null(error, face);
}

// FreeType keeps reading from `data` while the face is open, so the bytes must outlive it.
FreeTypeFace open_face(FT_Library library, std::span<const unsigned char> data, int index) {
  FT_Face face = nullptr;
  const FT_Error error =
      FT_New_Memory_Face(library, data.data(), static_cast<FT_Long>(data.size()), index, &face);
  return usable_or_null(error, face);
}

}  // namespace ondalink::ui
