#pragma once

#include "app/app.hpp"
#include "app/band_plan.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// "A / B", "A = B" and "SPLIT", `width` points wide in all.
void draw_vfo_row(App& app, const View& view, float width);
// LSB USB CW / AM FM DATA (D).
void draw_mode_rows(App& app, const View& view, float width);
// The "FILTRES & RÉCEPTION" card: filter, preamplifier, AGC, attenuator and tuner.
void draw_filters_card(App& app, const View& view, float width);
// One band button; lit while the frequency lies in the band.
void band_button(App& app, const View& view, const Band& band, float width);

}  // namespace ondalink::ui
