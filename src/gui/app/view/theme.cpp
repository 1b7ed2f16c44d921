/*
 * Sets ImGui's global style; StyleColorsDark() goes first because it rewrites the colour table and
 * would undo the overrides below.
 */
#include "gui/app/view/theme.hpp"

#include <imgui.h>

namespace ondalink::ui {

void apply_theme() {
  ImGuiStyle& style = ImGui::GetStyle();
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = 8.0f;
  style.Colors[ImGuiCol_FrameBg] = ImVec4(25 / 255.0f, 25 / 255.0f, 30 / 255.0f, 1.0f);
  style.Colors[ImGuiCol_Button] = ImVec4(45 / 255.0f, 45 / 255.0f, 50 / 255.0f, 1.0f);
}

}  // namespace ondalink::ui
