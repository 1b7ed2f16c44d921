#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// "MÉTROLOGIE": the S-meter while receiving, power, SWR, ALC and compression while transmitting.
void draw_meters_card(const App& app, const View& view, float width);

}  // namespace ondalink::ui
