#include "gui/view/status_line.hpp"

namespace ondalink::ui {

void draw_status_line(const App& app, const View& view, const PanelLayout& layout) {
  begin_panel(kStatusLineName, layout.status_pos, layout.status_size, rgba(20, 20, 25), ImVec2(10, 4),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // Until the radio confirms an unkey, nothing else may take the operator's eye.
  const bool maybe_transmitting = app.transmit().unconfirmed;
  ImGui::PushStyleColor(ImGuiCol_Text, maybe_transmitting ? rgba(255, 60, 60) : rgba(180, 180, 185));
  text(view, maybe_transmitting ? kTxMaybeActiveText : std::string_view(app.status_text()));
  ImGui::PopStyleColor();
  end_panel();
}

}  // namespace ondalink::ui
