#pragma once

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// Reads this frame's Space, arrow and wheel input and hands it to the application.
// Runs after every panel and window, so a text field that took the keyboard in
// this frame keeps the keys.
void handle_key_input(App& app, const View& view);

}  // namespace ondalink::ui
