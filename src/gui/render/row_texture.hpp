#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "gui/render/gl_objects.hpp"

namespace ondalink::render {

// An RGBA texture written rows at a time; one that repeats vertically draws a
// ring of rows as one quad. Needs the current OpenGL context for its whole life.
class RowTexture {
 public:
  // Nothing when the texture could not be made.
  struct Sampling {
    bool smooth = false;  // linear filtering when stretched, rather than nearest
    bool ring = false;    // repeating vertically
  };
  static std::optional<RowTexture> create(int width, int height, Sampling sampling);

  GLuint name() const { return texture_.get(); }
  // Changes with every write.
  std::uint32_t version() const { return version_; }
  int width() const { return width_; }
  int height() const { return height_; }
  // Replaces whole rows from `first_row` with RGBA pixels (a multiple of `width`);
  // rows beyond the last are ignored.
  void write_rows(std::size_t first_row, std::span<const std::uint32_t> pixels);

 private:
  RowTexture(GlTexture texture, int width, int height)
      : texture_(std::move(texture)), width_(width), height_(height) {}

  GlTexture texture_;
  int width_;
  int height_;
  std::uint32_t version_ = 0;
};

}  // namespace ondalink::render
