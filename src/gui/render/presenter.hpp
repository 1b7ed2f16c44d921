#pragma once

#include <functional>

#include "gui/render/damage_region.hpp"
#include "gui/render/offscreen_target.hpp"

namespace ondalink::render {

// Shows the drawn image in the window. Where GLX offers MESA_copy_sub_buffer
// (Mesa's software and most of its hardware drivers), the image is the back
// buffer itself: buffers are never swapped, so it keeps the image between
// frames, and only the changed rectangles are copied to the window. Elsewhere
// the image is a framebuffer object, copied whole to the back buffer, and the
// buffers are swapped.
//
// Made with the window's OpenGL context current; `swap` swaps its buffers.
class Presenter {
 public:
  explicit Presenter(std::function<void()> swap);

  // `whole` when everything must be shown (the damage covers the window then).
  void present(const OffscreenTarget& image, const DamageRegion& damage, bool whole);

  bool copies_parts() const { return copy_sub_buffer_ != nullptr; }
  // Where the renderer must draw for this presenter.
  OffscreenTarget::Kind image_kind() const {
    return copies_parts() ? OffscreenTarget::Kind::BackBuffer : OffscreenTarget::Kind::FramebufferObject;
  }

 private:
  using CopySubBuffer = void (*)(void* display, unsigned long drawable, int x, int y, int width, int height);

  std::function<void()> swap_;
  CopySubBuffer copy_sub_buffer_ = nullptr;
  void* display_ = nullptr;
  unsigned long drawable_ = 0;
};

}  // namespace ondalink::render
