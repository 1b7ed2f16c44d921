#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// One frame of the interface, between ImGui::NewFrame() and ImGui::Render():
// the state steps of App, then the theme, the panels, the tool windows and last
// the keyboard and wheel handling.
void run_frame(App& app, const View& view);

}  // namespace ondalink::ui
