#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// The contents of the "Importateur / Exportateur CSV" tool window.
void draw_csv_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
