#pragma once

#include "gui/app/state/app.hpp"
#include "gui/app/view/widgets.hpp"

namespace ondalink::ui {

// The contents of the "Importateur / Exportateur CSV" tool window.
void draw_csv_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
