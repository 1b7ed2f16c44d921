#include "gui/view/theme.hpp"

#include <imgui.h>

namespace ondalink::ui {

void apply_theme() {
  ImGuiStyle& style = ImGui::GetStyle();
  ImGui::StyleColorsDark(&style);
  style.WindowRounding = 8.0f;
  // Idle interactive widgets: text fields, check boxes and buttons.
  const ImVec4 inactive(45 / 255.0f, 45 / 255.0f, 50 / 255.0f, 1.0f);
  style.Colors[ImGuiCol_FrameBg] = inactive;
  style.Colors[ImGuiCol_Button] = inactive;
  // Non-interactive widgets: in ImGui the only such background is that of tooltips and popups.
  style.Colors[ImGuiCol_PopupBg] = ImVec4(25 / 255.0f, 25 / 255.0f, 30 / 255.0f, 1.0f);
}

}  // namespace ondalink::ui
