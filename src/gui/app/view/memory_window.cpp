/*
 * Draws nothing and leaves its arguments untouched: the body is empty.
 */
#include "gui/app/view/memory_window.hpp"

namespace ondalink::ui {

void draw_memory_window(App&, const View&, bool&) {}

}  // namespace ondalink::ui
