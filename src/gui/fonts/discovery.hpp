#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalink::ui {

// The faces the program asks fontconfig for.
enum class Face : std::uint8_t { Sans, SansBold, SansOblique, Mono, MonoBold, Symbols };
inline constexpr std::size_t kFaceCount = 6;

// "DejaVu Sans Bold", … for messages.
std::string_view face_name(Face face);

struct FaceFile {
  std::string path;
  int index = 0;  // face index inside a collection file
};

// Where each face lives; empty for the faces that were not found.
struct FaceFiles {
  std::array<std::optional<FaceFile>, kFaceCount> files;

  const std::optional<FaceFile>& operator[](Face face) const {
    return files[static_cast<std::size_t>(face)];
  }
  std::optional<FaceFile>& operator[](Face face) { return files[static_cast<std::size_t>(face)]; }
};

// Asks fontconfig for every face. A face counts as found only when fontconfig's
// best match is that family in that weight and slant; a substitute is reported in
// `problems` and left out.
FaceFiles discover_faces(std::vector<std::string>& problems);

}  // namespace ondalink::ui
