#pragma once

#include <imgui.h>

namespace ondalink::ui {

// ImGui 1.86 has no open hand for grabbing: the knob asks for this value, beyond
// ImGui's own cursors, and the window shell draws it.
inline constexpr ImGuiMouseCursor kGrabCursor = ImGuiMouseCursor_COUNT;

}  // namespace ondalink::ui
