/*
 * Creates the texture on first use through ensure(), which both id() and write_rows() call, and
 * remembers a failure so that creation is not tried again each frame.
 */
#include "main/gl_scope_image.hpp"

#include <cstdio>

#include "gui/render/damage_renderer.hpp"

namespace ondalink {

bool GlScopeImage::ensure() {
  if (texture_) return true;
  if (failed_) return false;
  texture_ = render::RowTexture::create(width_, height_, sampling_);
  if (!texture_) {
    failed_ = true;  // said once: the scope then shows its axis and labels only
    std::fprintf(stderr, "Erreur : pas de texture OpenGL pour le spectre\n");
  }
  return texture_.has_value();
}

ImTextureID GlScopeImage::id() {
  if (!ensure()) return nullptr;
  return render::DamageRenderer::opaque_image(texture_->name(), texture_->version());
}

void GlScopeImage::write_rows(std::size_t first_row, std::span<const std::uint32_t> pixels) {
  // Without a texture the rows are dropped, as id() returns null then.
  if (ensure()) texture_->write_rows(first_row, pixels);
}

}  // namespace ondalink
