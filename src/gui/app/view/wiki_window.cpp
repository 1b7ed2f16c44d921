/*
 * Draws nothing and leaves its arguments untouched: the body is empty.
 */
#include "gui/app/view/wiki_window.hpp"

namespace ondalink::ui {

void draw_wiki_window(App&, const View&, bool&) {}

}  // namespace ondalink::ui
