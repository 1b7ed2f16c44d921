#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// The contents of the "Gestionnaire des Mémoires SQL" tool window.
void draw_memory_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
