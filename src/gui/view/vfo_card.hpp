#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// The first column: the card with both VFOs, the frequency display, the tuning
// knob, the VFO and mode rows, then the RX/TX row below it.
void draw_vfo_column(App& app, const View& view, float width);

}  // namespace ondalink::ui
