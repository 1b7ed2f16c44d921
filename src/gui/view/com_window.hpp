#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// "Paramètres de Communication": the serial port and its speed, inert while connected.
void draw_com_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
