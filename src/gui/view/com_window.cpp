/*
 * Builds the communication settings from rows of widgets, redrawn in each frame from the values
 * App holds. A row copies the current value into a local, lets ImGui edit the copy and hands a
 * change back to App, so nothing is kept here between frames. The port and speed rows are disabled
 * while the radio is connected; the reconnection, transmission limit and network sharing rows stay
 * usable.
 */
#include "gui/view/com_window.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "gui/view/paint.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

namespace {

constexpr float kComboWidth = 150.0f;
constexpr std::array<std::uint32_t, 6> kSpeeds = {4800, 9600, 19200, 38400, 57600, 115200};

// A combo box whose closed face shows `face`; recorded as `id` and, with its face,
// as "id=face". True while it is open (close it with ImGui::EndCombo()).
bool combo(const View& view, const char* id, const std::string& face) {
  // Taken before the combo is drawn: once its popup is open, the last ImGui item may belong to the
  // popup rather than to the closed face.
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const ImRect area(at, ImVec2(at.x + kComboWidth, at.y + ImGui::GetFrameHeight()));
  ImGui::SetNextItemWidth(kComboWidth);
  // The "##" prefix keeps the id out of the display; label() writes the visible caption.
  const std::string imgui_id = std::string("##") + id;
  const bool open = ImGui::BeginCombo(imgui_id.c_str(), display_text(face).c_str());
  view.record_area(id, area);
  view.record_area(std::string(id) + "=" + face, area);
  return open;
}

void label(const View& view, const char* text_label) {
  ImGui::AlignTextToFramePadding();
  text(view, text_label);
  ImGui::SameLine();
}

void port_row(App& app, const View& view) {
  label(view, "Port Série :");
  // The choice is applied after the popup has been closed, so the port list and current name stay
  // unchanged while the loop reads them.
  std::optional<std::string> chosen;
  if (combo(view, "port_cb", app.radio().port_name)) {
    if (app.available_ports().empty()) text(view, "Aucun port détecté.");
    for (const SerialPortInfo& port : app.available_ports()) {
      if (ImGui::Selectable(display_text(port.name).c_str(), port.name == app.radio().port_name)) chosen = port.name;
      view.record(port.name);
      // Several USB serial adapters look alike by name: the product and serial tell them apart.
      if (ImGui::IsItemHovered()) {
        ImGui::BeginTooltip();
        text(view, port.details());
        ImGui::EndTooltip();
      }
    }
    ImGui::EndCombo();
  }
  if (chosen) app.choose_port(std::move(*chosen));
  ImGui::SameLine();
  if (button(view, "Rafraîchir")) app.refresh_ports();
}

void manual_port_row(App& app, const View& view) {
  label(view, "Port Manuel :");
  // Makes the field end level with the row above: the combo, the item spacing, then the button's
  // text with its padding on both sides.
  ImGui::SetNextItemWidth(kComboWidth + ImGui::GetStyle().ItemSpacing.x + ImGui::CalcTextSize("Rafraîchir").x +
                          2 * ImGui::GetStyle().FramePadding.x);
  // A copy for ImGui to edit; App receives the whole text after each change.
  std::string port_name = app.radio().port_name;
  if (ImGui::InputText("##port_manual", &port_name)) app.choose_port(std::move(port_name));
  // Reports the keyboard focus anew in each frame; run_frame() clears the flag before the windows
  // are drawn, so a closed window cannot leave it set.
  app.set_port_being_typed(ImGui::IsItemActive());
  view.record("port_manual");
}

void speed_row(App& app, const View& view) {
  label(view, "Baud Rate :");
  if (combo(view, "baud_cb", std::to_string(app.radio().baud_rate))) {
    for (const std::uint32_t speed : kSpeeds) {
      // The number's text serves as both the ImGui label and the recorded name.
      const std::string text_speed = std::to_string(speed);
      if (ImGui::Selectable(text_speed.c_str(), speed == app.radio().baud_rate)) app.select_baud_rate(speed);
      view.record(text_speed);
    }
    ImGui::EndCombo();
  }
}

void sharing_rows(App& app, const View& view) {
  bool enabled = app.radio().rigctl_enabled;
  if (ImGui::Checkbox(display_text("Partage réseau (protocole rigctld)").c_str(), &enabled)) {
    app.enable_sharing(enabled);
  }
  view.record("Partage réseau (protocole rigctld)");
  space(5);
  label(view, "Adresse d'écoute :");
  ImGui::SetNextItemWidth(kComboWidth);
  std::string address = app.sharing().address_text();
  // Each edit is stored as typed text, because the next frame refills the field from
  // address_text(). The address itself is set further down.
  if (ImGui::InputText("##rigctl_listen", &address)) app.type_sharing_address(std::move(address));
  view.record("rigctl_listen");
  // Taken when the operator leaves the field or presses Enter, not at each key.
  if (ImGui::IsItemDeactivatedAfterEdit()) app.set_sharing_address(app.sharing().address_text());
  space(5);
  text(view, app.sharing().status());
  // The warning needs both conditions: an address that reaches the network is not mentioned while
  // sharing is off.
  if (app.radio().rigctl_enabled && reaches_network(app.radio().rigctl_listen)) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 150, 0, 255));
    text(view, "Attention : toute machine du réseau peut joindre cette adresse et passer la radio en émission.");
    ImGui::PopStyleColor();
  }
}

// The longest transmission before the link unkeys by itself, in seconds; 0 turns it off.
void tx_timeout_row(App& app, const View& view) {
  label(view, "Durée max. d'émission (s) :");
  int seconds = static_cast<int>(app.radio().tx_timeout_s);
  ImGui::SetNextItemWidth(120);
  // The buttons step by 10 seconds, or by 60 with Ctrl held.
  if (ImGui::InputInt("##tx_timeout_s", &seconds, 10, 60)) {
    // Clamped before the conversion to unsigned: a step of 60 down from 10 gives -50, which
    // becomes 0, the "no limit" setting, instead of wrapping to 4294967246.
    app.set_tx_timeout(static_cast<std::uint32_t>(std::max(seconds, 0)));
  }
  view.record("tx_timeout_s");
  // Read again from App, so the warning appears in the same frame if App has taken the new 0.
  if (app.radio().tx_timeout_s == 0) {
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 150, 0, 255));
    text(view, kNoTxLimitText);
    ImGui::PopStyleColor();
  }
}

}  // namespace

void draw_com_window(App& app, const View& view, bool&) {
  // Adapters come and go between two openings of the window.
  if (ImGui::IsWindowAppearing()) app.refresh_ports();

  // Read once, so the disabled rows and the notice explaining them agree within the frame.
  const bool connected = app.radio().connected;
  ImGui::BeginDisabled(connected);
  port_row(app, view);
  space(5);
  manual_port_row(app, view);
  space(10);
  speed_row(app, view);
  ImGui::EndDisabled();

  // No line is shown when there are no counters. The four are loaded one after another, so they
  // need not belong to the same instant.
  if (const auto counters = app.line_counters()) {
    space(5);
    text(view, "Trames écartées : " + std::to_string(counters->echoes.load()) + " échos, " +
                   std::to_string(counters->collisions.load()) + " collisions, " +
                   std::to_string(counters->foreign.load()) + " d'autres stations, " +
                   std::to_string(counters->refusals.load()) + " refus (FA)");
  }
  if (connected) {
    space(10);
    ImGui::PushStyleColor(ImGuiCol_Text, IM_COL32(255, 150, 0, 255));
    text(view, "Veuillez vous déconnecter pour modifier ces paramètres.");
    ImGui::PopStyleColor();
  }

  space(5);
  bool auto_reconnect = app.radio().auto_reconnect;
  // Outside the disabled block, so it can be changed during a connection.
  if (ImGui::Checkbox(display_text("Reconnexion automatique").c_str(), &auto_reconnect)) {
    app.set_auto_reconnect(auto_reconnect);
  }
  view.record("Reconnexion automatique");

  space(10);
  tx_timeout_row(app, view);

  space(10);
  ImGui::Separator();
  space(5);
  sharing_rows(app, view);
}

}  // namespace ondalink::ui
