#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// The contents of the "Mini-Wiki" tool window.
void draw_wiki_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
