/*
 * Creates a fixed-size texture and replaces bands of its rows in place. The storage is allocated
 * once, filled with zeros, and later writes go into it without reallocating. A write that reaches
 * the texture raises the version, so a user of the texture can tell that its content changed.
 */
#include "gui/render/row_texture.hpp"

#include <algorithm>
#include <vector>

#include "gui/render/gl.hpp"

namespace ondalink::render {

std::optional<RowTexture> RowTexture::create(int width, int height, Sampling sampling) {
  if (width <= 0 || height <= 0) return std::nullopt;
  GLuint name = 0;
  glGenTextures(1, &name);
  if (name == 0) return std::nullopt;
  GlTexture texture(name);
  glBindTexture(GL_TEXTURE_2D, name);
  const GLint filter = sampling.smooth ? GL_LINEAR : GL_NEAREST;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  // Repeating vertically lets one quad run past the last row and go on at the first. Horizontally
  // the edge is clamped, so that smooth filtering does not blend the left and right borders.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, sampling.ring ? GL_REPEAT : GL_CLAMP_TO_EDGE);
  // Zero pixels give rows not yet written a defined content.
  const std::vector<std::uint32_t> black(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
  // Unpack settings belong to the context, not the texture: a row length left by other code would
  // make OpenGL read the pixels with the wrong stride.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  if (glGetError() != GL_NO_ERROR) return std::nullopt;
  return RowTexture(std::move(texture), width, height);
}

void RowTexture::write_rows(std::size_t first_row, std::span<const std::uint32_t> pixels) {
  const auto width = static_cast<std::size_t>(width_);
  const auto height = static_cast<std::size_t>(height_);
  // A rejected write leaves the version alone. The modulo cannot divide by zero because create()
  // refuses a width of 0.
  if (first_row >= height || pixels.size() % width != 0) return;
  // In a texture 100 rows high, 5 rows written from row 98 are cut to 2. Nothing wraps round to
  // row 0, so the caller of a ring splits such a write.
  const std::size_t rows = std::min(pixels.size() / width, height - first_row);
  if (rows == 0) return;
  glBindTexture(GL_TEXTURE_2D, texture_.get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, static_cast<GLint>(first_row), width_, static_cast<GLsizei>(rows), GL_RGBA,
                  GL_UNSIGNED_BYTE, pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  ++version_;
}

}  // namespace ondalink::render
