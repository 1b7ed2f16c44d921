/*
 * Turns one frame of ImGui keyboard and mouse state into an App::KeyInput and hands it to the app.
 */
#include "gui/app/view/key_input.hpp"

#include <imgui.h>

namespace ondalink::ui {

namespace {

int presses_this_frame(ImGuiKey key) {
  const ImGuiIO& io = ImGui::GetIO();
  const float duration = io.KeysDownDuration[ImGui::GetKeyIndex(key)];
  // ImGui keeps a negative duration for a key that is up.
  if (duration < 0.0f) return 0;
  // Can exceed 1 when a slow frame spans several repeat intervals.
  return ImGui::GetKeyPressedAmount(ImGui::GetKeyIndex(key), io.KeyRepeatDelay, io.KeyRepeatRate);
}

}  // namespace

void handle_key_input(App& app, const View& view) {
  const ImGuiIO& io = ImGui::GetIO();
  App::KeyInput input;
  input.space_presses = presses_this_frame(ImGuiKey_Space);
  input.space_released = ImGui::IsKeyReleased(ImGui::GetKeyIndex(ImGuiKey_Space));
  input.keyboard_free = !io.WantTextInput && !ImGui::IsAnyItemActive();
  input.pointer_in_window = ImGui::IsMousePosValid();
  input.window_focused = view.window_focused;
  // The false turns key repeat off: a held arrow counts once, in the frame it goes down, whereas a
  // held space keeps adding presses.
  input.left = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_LeftArrow), false);
  input.right = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_RightArrow), false);
  input.up = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_UpArrow), false);
  input.down = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_DownArrow), false);
  input.wheel = io.MouseWheel;
  app.handle_keys(input);
}

}  // namespace ondalink::ui
