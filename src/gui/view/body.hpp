#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// Width of each of the three body columns for a body `available` points wide.
float column_width(float available);

// The three columns of the body.
void draw_body(App& app, const View& view, const UtcTime& utc);

}  // namespace ondalink::ui
