#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// "Réglages Gains & Niveaux": a fader for each level, the noise switches, and
// "Fermer", which sets `close`.
void draw_gains_window(App& app, const View& view, bool& close);

}  // namespace ondalink::ui
