/*
 * Draws nothing: draw_csv_window ignores its arguments and leaves them unchanged.
 */
#include "gui/app/view/csv_window.hpp"

namespace ondalink::ui {

void draw_csv_window(App&, const View&, bool&) {}

}  // namespace ondalink::ui
