#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "gui/fonts/discovery.hpp"

namespace ondalink::ui {

// A face file read into memory and known to open in FreeType.
struct LoadedFace {
  Face face;
  std::vector<unsigned char> bytes;
  int index = 0;
};
using LoadedFaces = std::array<std::optional<LoadedFace>, kFaceCount>;

// Reads every found face. ImGui's builder gives up on the whole atlas when one face
// fails to open, so a file FreeType cannot use is reported in `problems` and left out.
LoadedFaces load_faces(const FaceFiles& files, std::vector<std::string>& problems);

}  // namespace ondalink::ui
