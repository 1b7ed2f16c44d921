#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

inline constexpr const char* kDownloadLabel = "📥 Télécharger";
inline constexpr const char* kSearchFieldId = "##search_text";
inline constexpr const char* kWebSearchHint = "Rechercher la station sur Google";

// The third column: bands, memories and schedule tabs, then the probable stations.
void draw_side_panel(App& app, const View& view, float width, const UtcTime& utc);

}  // namespace ondalink::ui
