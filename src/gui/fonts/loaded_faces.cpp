/*
 * Reads the discovered face files into memory and tries each one in FreeType; a slot whose file
 * fails is reported and stays empty, and one with no file is passed over silently.
 */
#include "gui/fonts/loaded_faces.hpp"

#include <fstream>
#include <utility>

#include "gui/fonts/freetype.hpp"

namespace ondalink::ui {
namespace {

std::optional<std::vector<unsigned char>> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return std::nullopt;
  // The stream was opened at its end, so the position is the file's size; -1 from a failed tellg()
  // is turned away along with an empty file.
  const std::streamsize size = in.tellg();
  if (size <= 0) return std::nullopt;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), size)) return std::nullopt;
  return bytes;
}

}  // namespace

LoadedFaces load_faces(const FaceFiles& files, std::vector<std::string>& problems) {
  LoadedFaces loaded;
  const FreeTypeLibrary freetype = open_freetype();
  for (std::size_t slot = 0; slot < kFaceCount; ++slot) {
    const std::optional<FaceFile>& file = files.files[slot];
    if (!file) continue;
    std::optional<std::vector<unsigned char>> bytes = read_file(file->path);
    // The trial face is a temporary, released before the bytes it reads are moved into the slot.
    // If FreeType did not start, every found file is reported.
    if (!bytes || !freetype || !open_face(freetype.get(), *bytes, file->index)) {
      problems.push_back("font: " + file->path + " cannot be read as a font");
      continue;
    }
    loaded[slot] = LoadedFace{static_cast<Face>(slot), std::move(*bytes), file->index};
  }
  return loaded;
}

}  // namespace ondalink::ui
