#pragma once

#include <cstdint>
#include <vector>

#include "gui/render/gl_objects.hpp"
#include "gui/render/pixel_rect.hpp"

namespace ondalink::render {

// The persistent image the window is drawn into; what it holds stays from one
// frame to the next, so a frame only draws what changed. Either a framebuffer
// object of our own, or the window's back buffer itself where buffers are never
// swapped (the presenter then copies parts of it to the window).
class OffscreenTarget {
 public:
  enum class Kind { FramebufferObject, BackBuffer };

  explicit OffscreenTarget(Kind kind) : kind_(kind) {}

  // Sizes the image; returns true when it had to be made anew (its pixels are then undefined).
  bool ensure_size(int width, int height);
  void release();
  // Makes the image the target of drawing.
  void bind_for_drawing() const;

  Kind kind() const { return kind_; }
  GLuint framebuffer() const { return framebuffer_.get(); }
  PixelRect bounds() const { return {0, 0, width_, height_}; }
  bool ready() const { return kind_ == Kind::BackBuffer ? width_ > 0 : static_cast<bool>(framebuffer_); }

  // The image's pixels, RGBA, rows from the top.
  std::vector<std::uint8_t> read_pixels() const;

 private:
  Kind kind_;
  GlFramebuffer framebuffer_;
  GlTexture colour_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace ondalink::render
