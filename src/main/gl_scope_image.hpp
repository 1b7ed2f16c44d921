#pragma once

#include <optional>

#include "gui/view/scope_image.hpp"
#include "gui/render/row_texture.hpp"

namespace ondalink {

// A scope image as an OpenGL texture, made when first drawn and drawn opaque.
// Lives on the interface thread, inside the OpenGL context.
class GlScopeImage final : public ui::ScopeImage {
 public:
  GlScopeImage(int width, int height, render::RowTexture::Sampling sampling)
      : width_(width), height_(height), sampling_(sampling) {}

  ImTextureID id() override;
  void write_rows(std::size_t first_row, std::span<const std::uint32_t> pixels) override;

 private:
  bool ensure();

  int width_;
  int height_;
  render::RowTexture::Sampling sampling_;
  std::optional<render::RowTexture> texture_;
  bool failed_ = false;
};

}  // namespace ondalink
