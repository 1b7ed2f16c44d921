/*
 * Draws one row from left to right: toggle buttons for the tool windows, the version, the lamp
 * with the link text, and the connect control. The radio's state is read from App on each call and
 * decides the lamp, the text and its colour. The control's width is worked out before the link
 * text is drawn, because the text gets only the room that is left over.
 */
#include "gui/view/status_bar.hpp"

#include <string>

#include "gui/view/console_button.hpp"
#include "gui/view/paint.hpp"

namespace ondalink::ui {

void draw_status_bar(App& app, const View& view, float right_edge) {
  struct WindowButton {
    const char* label;
    ToolWindow which;
  };
  static const WindowButton kButtons[] = {
      {"Configuration COM", ToolWindow::Com},  {"Gérer les Mémoires", ToolWindow::Memory},
      {"Réglages Gains", ToolWindow::Gains},   {"Import/Export CSV", ToolWindow::Csv},
      {"Mini-Wiki / Info", ToolWindow::Wiki},  {"Spectre", ToolWindow::Scope},
  };
  for (const WindowButton& b : kButtons) {
    // Passing the opposite of the current state lets one button both open and close its window.
    if (button(view, b.label)) app.show_window(b.which, !app.window_open(b.which));
    row_separator();
  }

  // Taken while the cursor is still at the top of the row. centred() keeps x and offsets y from
  // here, so a lamp 14 high in a row of 24 starts 5 pixels down.
  const float row_top = ImGui::GetCursorScreenPos().y;
  const float row_height = ImGui::GetFrameHeight();
  const auto centred = [&](float height) {
    ImGui::SetCursorScreenPos(ImVec2(ImGui::GetCursorScreenPos().x, row_top + (row_height - height) / 2));
  };
  const std::string version = "v" + std::string(kProgramVersion);
  const TextStyle version_style{kBodyFontSize, FontStyle::Regular, colour(96, 96, 96)};
  centred(measure_text(view, version, version_style).y);
  styled_text(view, version, version_style);
  row_separator();

  const bool online = app.radio().connected;
  const bool silent = online && app.radio().silent;
  centred(14);
  // Green only once the radio has answered: an open port alone proves nothing.
  link_lamp(view, !online ? LampState::Off : silent || !app.radio().heard ? LampState::Waiting : LampState::On);
  ImGui::SameLine(0, 2);
  std::string link_text;
  if (silent) {
    link_text = "ONLINE (radio muette)";
  } else if (online) {
    // When App reports no link in use, the radio's own port name and baud rate stand in.
    const LinkInUse in_use = app.link_in_use().value_or(LinkInUse{app.radio().port_name, app.radio().baud_rate});
    link_text = "ONLINE (" + in_use.port_name + " @ " + std::to_string(in_use.baud_rate) + " bauds)";
  } else if (app.reconnecting()) {
    link_text = "OFFLINE (Reconnexion à " + app.reconnect_port() + "…)";
  } else {
    link_text = "OFFLINE (Prêt sur " + app.radio().port_name + ")";
  }
  const ImU32 link_colour = silent ? colour(255, 179, 0) : online ? colour(0, 255, 0) : colour(220, 220, 220);
  const TextStyle link_style{kBodyFontSize, FontStyle::Strong, link_colour};

  // While the lost radio is looked for, the control stops the search.
  const bool stoppable = online || app.reconnecting();
  const char* control = stoppable ? kDisconnectLabel : kConnectLabel;
  // Has to equal the width ImGui gives the button, which is the label plus the frame padding on
  // both sides.
  const float control_width = ImGui::CalcTextSize(display_text(control).c_str()).x + 2 * ImGui::GetStyle().FramePadding.x;
  // A long port name (a /dev/serial/by-id/ path) is cut rather than push the control out of the window.
  const float room = right_edge - control_width - ImGui::GetStyle().ItemSpacing.x - ImGui::GetCursorScreenPos().x;
  const std::string shown_text = fit_text(view, link_text, link_style, room);
  centred(measure_text(view, shown_text, link_style).y);
  styled_text(view, shown_text, link_style);
  // "%s" keeps a percent sign in the text from being read as a format.
  if (shown_text != link_text && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", display_text(link_text).c_str());
  ImGui::SameLine();
  // If the text already ends beyond the control's usual place, the control starts after it instead
  // of covering it.
  ImGui::SetCursorScreenPos(ImVec2(std::max(ImGui::GetCursorScreenPos().x, right_edge - control_width), row_top));
  if (button(view, control)) {
    if (stoppable) {
      app.disconnect();
    } else {
      app.connect();
    }
  }
}

}  // namespace ondalink::ui
