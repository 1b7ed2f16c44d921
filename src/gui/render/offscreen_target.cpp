/*
 * Keeps an image of the wanted size to draw into and read back. ensure_size() comes first, as it
 * creates the framebuffer object and records the size the other methods use. For the back buffer
 * no object is made and the framebuffer name stays 0, which is the window's own.
 */
#include "gui/render/gl.hpp"
#include "gui/render/offscreen_target.hpp"

#include <cstring>

namespace ondalink::render {

// True means the earlier image is gone, not that a new one exists: an empty size or an incomplete
// framebuffer returns true as well.
bool OffscreenTarget::ensure_size(int width, int height) {
  if (ready() && width == width_ && height == height_) return false;
  release();
  if (width <= 0 || height <= 0) return true;
  if (kind_ == Kind::BackBuffer) {
    // The window system sized it with the window.
    width_ = width;
    height_ = height;
    return true;
  }
  GLuint name = 0;
  glGenTextures(1, &name);
  colour_ = GlTexture(name);
  glBindTexture(GL_TEXTURE_2D, name);
  // No texels are passed, so the contents are undefined until something is drawn.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &name);
  framebuffer_ = GlFramebuffer(name);
  glBindFramebuffer(GL_FRAMEBUFFER, name);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_.get(), 0);
  const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    release();
    return true;
  }
  width_ = width;
  height_ = height;
  return true;
}

void OffscreenTarget::bind_for_drawing() const {
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_.get());
  if (kind_ == Kind::BackBuffer) glDrawBuffer(GL_BACK);
}

void OffscreenTarget::release() {
  framebuffer_.reset();
  colour_.reset();
  width_ = 0;
  height_ = 0;
}

std::vector<std::uint8_t> OffscreenTarget::read_pixels() const {
  const std::size_t row = static_cast<std::size_t>(width_) * 4;
  std::vector<std::uint8_t> bottom_up(row * static_cast<std::size_t>(height_));
  if (!ready()) return bottom_up;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_.get());
  if (kind_ == Kind::BackBuffer) glReadBuffer(GL_BACK);
  // Rows are packed without padding, as the row size computed above assumes.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  std::vector<std::uint8_t> top_down(bottom_up.size());
  // OpenGL returns the bottom row first; with a height of 3, row 0 is copied from row 2.
  for (int y = 0; y < height_; ++y) {
    std::memcpy(top_down.data() + static_cast<std::size_t>(y) * row,
                bottom_up.data() + static_cast<std::size_t>(height_ - 1 - y) * row, row);
  }
  return top_down;
}

}  // namespace ondalink::render
