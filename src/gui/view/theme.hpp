#pragma once

namespace ondalink::ui {

// The dark theme with the window's own overrides; applied at the start of every frame.
void apply_theme();

}  // namespace ondalink::ui
