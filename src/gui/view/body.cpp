/*
 * Lays out the main window's body as three equal columns side by side, with a vertical line in
 * each gap. Each column is drawn from the same top edge by moving the cursor there, and the lowest
 * bottom found so far is carried along. The separators come last because their length depends on
 * the tallest column.
 */
#include "gui/view/body.hpp"

#include <imgui_internal.h>

#include "gui/view/card.hpp"
#include "gui/view/console_button.hpp"
#include "gui/view/meters_card.hpp"
#include "gui/view/operating_rows.hpp"
#include "gui/view/paint.hpp"
#include "gui/view/side_panel.hpp"
#include "gui/view/vfo_card.hpp"

namespace ondalink::ui {

namespace {

// Between two columns: 20 points, with the separator line in the middle.
constexpr float kColumnGap = 26.0f;

void column_separator(float x, float top, float bottom) {
  ImGui::GetWindowDrawList()->AddLine(ImVec2(x, top), ImVec2(x, bottom), ImGui::GetColorU32(ImGuiCol_Separator));
}

void draw_second_column(App& app, const View& view, float width) {
  // The group turns the column into a single item, whose rectangle draw_body() reads to find the
  // column's bottom.
  ImGui::BeginGroup();
  draw_filters_card(app, view, width);
  space(10);
  draw_meters_card(app, view, width);
  space(10);
  {
    // The inner scope destroys the card, which closes its own group, before the column's
    // EndGroup().
    Card card(view, "card gains", width);
    if (console_button(view, "REGLAGES GAINS & PUISSANCE", app.window_open(ToolWindow::Gains), IM_COL32(13, 71, 161, 255),
                       card.content_width(), 26)) {
      app.show_window(ToolWindow::Gains, !app.window_open(ToolWindow::Gains));
    }
  }
  ImGui::EndGroup();
}

}  // namespace

// 48 + 4 equals two gaps of kColumnGap, and has to follow it if it changes: 952 points give
// columns of 300, starting at 0, 326 and 652.
float column_width(float available) { return (available - 48 - 4) / 3; }

void draw_body(App& app, const View& view, const UtcTime& utc) {
  const float available = ImGui::GetContentRegionAvail().x;
  // Below 52 points the formula turns negative.
  const float w = std::max(1.0f, column_width(available));
  const ImVec2 origin = ImGui::GetCursorScreenPos();

  ImGui::SetCursorScreenPos(origin);
  draw_vfo_column(app, view, w);
  float bottom = ImGui::GetItemRectMax().y;

  ImGui::SetCursorScreenPos(ImVec2(origin.x + w + kColumnGap, origin.y));
  draw_second_column(app, view, w);
  bottom = std::max(bottom, ImGui::GetItemRectMax().y);

  ImGui::SetCursorScreenPos(ImVec2(origin.x + 2 * (w + kColumnGap), origin.y));
  draw_side_panel(app, view, w, utc);
  bottom = std::max(bottom, ImGui::GetItemRectMax().y);

  column_separator(origin.x + w + kColumnGap / 2, origin.y, bottom);
  // Middle of the second gap: two columns, one whole gap and half of the next.
  column_separator(origin.x + 2 * w + kColumnGap * 1.5f, origin.y, bottom);
  ImGui::SetCursorScreenPos(ImVec2(origin.x, bottom));
  // Moving the cursor alone does not claim space; the empty item makes the layout count the body's
  // full width.
  ImGui::Dummy(ImVec2(available, 0));
}

}  // namespace ondalink::ui
