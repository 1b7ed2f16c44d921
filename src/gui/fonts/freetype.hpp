#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <span>

namespace ondalink::ui {

struct FreeTypeLibraryDeleter {
  void operator()(FT_Library library) const { FT_Done_FreeType(library); }
};
struct FreeTypeFaceDeleter {
  void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FreeTypeLibrary = std::unique_ptr<FT_LibraryRec_, FreeTypeLibraryDeleter>;
// A face must be released before the library that opened it.
using FreeTypeFace = std::unique_ptr<FT_FaceRec_, FreeTypeFaceDeleter>;

// Null when FreeType cannot start.
FreeTypeLibrary open_freetype();
// Null unless the file holds a scalable face with a Unicode character map, which
// is what ImGui's FreeType builder needs.
FreeTypeFace open_face(FT_Library library, const char* path, int index);
FreeTypeFace open_face(FT_Library library, std::span<const unsigned char> data, int index);

}  // namespace ondalink::ui
