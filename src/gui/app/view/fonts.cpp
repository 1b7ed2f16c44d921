// Placeholder: ImGui's built-in font for every size until the real loader lands.
#include "gui/app/view/fonts.hpp"

#include <imgui.h>

namespace ondalink::ui {

FontLibrary FontLibrary::load(ImFontAtlas& atlas, float pixel_scale) {
  FontLibrary library;
  ImFontConfig config;
  config.SizePixels = kBodyFontSize * pixel_scale;
  library.fallback_ = atlas.AddFontDefault(&config);
  library.fallback_->Scale = 1.0f / pixel_scale;
  atlas.Build();
  return library;
}

ImFont* FontLibrary::get(float, FontStyle) const { return fallback_; }

std::string display_text(std::string_view utf8) { return std::string(utf8); }

}  // namespace ondalink::ui
