#pragma once

#include "app/app.hpp"
#include "gui/view/panels.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// A thin line along the bottom of the window with the latest status text.
void draw_status_line(const App& app, const View& view, const PanelLayout& layout);

}  // namespace ondalink::ui
