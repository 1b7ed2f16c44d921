#include "gui/view/key_input.hpp"

#include <imgui.h>
#include <imgui_internal.h>

namespace ondalink::ui {

namespace {

// A text field holds the keyboard, including one that took it in this very frame.
bool text_field_has_keyboard() {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  return ImGui::GetIO().WantTextInput || (g.ActiveId != 0 && g.ActiveId == g.InputTextState.ID);
}

// The window system may report a pointer position while the pointer is outside
// the window (GLFW does so for a focused window): check it against the window too.
bool pointer_over_window(const View& view) {
  const ImGuiIO& io = ImGui::GetIO();
  if (!view.pointer_in_window || !ImGui::IsMousePosValid(&io.MousePos)) return false;
  return io.MousePos.x >= 0 && io.MousePos.y >= 0 && io.MousePos.x < io.DisplaySize.x &&
         io.MousePos.y < io.DisplaySize.y;
}

}  // namespace

void handle_key_input(App& app, const View& view) {
  App::KeyInput input;
  if (view.key_events) input.events = *view.key_events;
  input.keyboard_free = !text_field_has_keyboard();
  input.pointer_in_window = pointer_over_window(view);
  input.window_focused = view.window_focused;
  input.wheel = ImGui::GetIO().MouseWheel;
  app.handle_keys(input);
}

}  // namespace ondalink::ui
