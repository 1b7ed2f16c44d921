#pragma once

#include <string>
#include <vector>

#include "gui/fonts/discovery.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

// FontLibrary::load() once fontconfig has answered: bakes every size and style from
// `faces` into `atlas`, standing in for the missing ones. `problems` are what the
// search already found wrong; the library's problems() continue that list.
FontLibrary bake_font_library(ImFontAtlas& atlas, float pixel_scale, const FaceFiles& faces,
                              std::vector<std::string> problems);

}  // namespace ondalink::ui
