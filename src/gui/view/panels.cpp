/*
 * Draws the fixed top and central panels and the floating tool windows. compute_panel_layout
 * splits the display into three stacked bands, and the panel functions take their rectangles from
 * its result. Each fixed panel is wrapped in begin_panel and end_panel, which push and pop the
 * same styles and so must stay paired. Tool windows come from one table: draw_tool_windows walks
 * it, draws the entries the app reports open, and tells the app when one has been closed.
 */
#include "gui/view/panels.hpp"

#include <algorithm>
#include <cfloat>
#include <string>

#include "gui/view/body.hpp"
#include "gui/view/com_window.hpp"
#include "gui/view/csv_window.hpp"
#include "gui/view/memory_window.hpp"
#include "gui/view/scope_window.hpp"
#include "gui/view/wiki_window.hpp"
#include "gui/view/gains_window.hpp"
#include "gui/view/status_bar.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

namespace {

// A tool window's contents. Setting `close` closes the window at the end of the frame.
using DrawContents = void (*)(App& app, const View& view, bool& close);

struct ToolWindowLook {
  const char* title;
  ToolWindow which;
  ImVec2 default_size;  // 0 keeps the toolkit's choice on that axis
  ImGuiWindowFlags flags;
  DrawContents draw;
};

constexpr ImGuiWindowFlags kFixed = ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoCollapse;

// Drawn in this order, each with a close control bound to its flag.
const ToolWindowLook kToolWindows[] = {
    {kWikiWindowTitle, ToolWindow::Wiki, ImVec2(540, 420), ImGuiWindowFlags_None, draw_wiki_window},
    {kComWindowTitle, ToolWindow::Com, ImVec2(0, 0), kFixed | ImGuiWindowFlags_AlwaysAutoResize,
     draw_com_window},
    {kMemoryWindowTitle, ToolWindow::Memory, ImVec2(650, 500), ImGuiWindowFlags_NoCollapse,
     draw_memory_window},
    {kCsvWindowTitle, ToolWindow::Csv, ImVec2(420, 360), kFixed, draw_csv_window},
    {kGainsWindowTitle, ToolWindow::Gains, ImVec2(320, 0), kFixed, draw_gains_window},
    {kScopeWindowTitle, ToolWindow::Scope, ImVec2(860, 560), ImGuiWindowFlags_NoCollapse, draw_scope_window},
};

}  // namespace

ImVec4 rgba(int r, int g, int b, int a) {
  return ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

void begin_panel(const char* name, const ImVec2& pos, const ImVec2& size, const ImVec4& fill,
                 const ImVec2& margin, ImGuiWindowFlags extra_flags) {
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                 ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoFocusOnAppearing | extra_flags;
  // Position, size and styles have to be in place before Begin, which reads them to lay out the
  // window. They are given again on each call, so the panel follows the display. The styles stay
  // pushed while the contents are drawn.
  ImGui::SetNextWindowPos(pos);
  ImGui::SetNextWindowSize(size);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, fill);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, margin);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::Begin(name, nullptr, flags);
}

void end_panel() {
  ImGui::End();
  // Three style variables and one colour, matching the pushes in begin_panel: a push added there
  // needs its pop here.
  ImGui::PopStyleVar(3);
  ImGui::PopStyleColor();
}

PanelLayout compute_panel_layout(const ImVec2& display_size) {
  // The 8s are the top panel's vertical margins and the extra point holds its separator line. With
  // a frame height of 20 and a text height of 14 on a display 720 high, the bands are 37, 661 and
  // 22 high. On a display too short for both bars the central height stops at 0 and the status
  // band follows the top one directly.
  const float top_height = ImGui::GetFrameHeight() + 2 * 8.0f + 1.0f;
  const float status_height = ImGui::GetTextLineHeight() + 2 * 4.0f;
  const float central_height = std::max(0.0f, display_size.y - top_height - status_height);
  PanelLayout layout;
  layout.top_pos = ImVec2(0, 0);
  layout.top_size = ImVec2(display_size.x, top_height);
  layout.central_pos = ImVec2(0, top_height);
  layout.central_size = ImVec2(display_size.x, central_height);
  layout.status_pos = ImVec2(0, top_height + central_height);
  layout.status_size = ImVec2(display_size.x, status_height);
  return layout;
}

void draw_top_panel(App& app, const View& view, const PanelLayout& layout) {
  begin_panel(kTopPanelName, layout.top_pos, layout.top_size, rgba(20, 20, 25), ImVec2(8, 8),
              ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The right limit leaves out the panel's 8-point margin: 1272 on a display 1280 wide.
  draw_status_bar(app, view, layout.top_pos.x + layout.top_size.x - 8);
  const ImVec2 min = ImGui::GetWindowPos();
  const ImVec2 max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
  ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y - 1), ImVec2(max.x, max.y - 1),
                                      ImGui::GetColorU32(ImGuiCol_Separator));
  end_panel();
}

void draw_tool_windows(App& app, const View& view) {
  for (const ToolWindowLook& window : kToolWindows) {
    if (!app.window_open(window.which)) continue;
    bool open = true;
    const std::string title = display_text(window.title);
    if (window.default_size.x > 0 || window.default_size.y > 0) {
      // Applied only the first time the window appears, so a size the user drags it to afterwards
      // is kept while the program runs.
      ImGui::SetNextWindowSize(window.default_size, ImGuiCond_FirstUseEver);
    }
    // Auto-sized windows would otherwise shrink to their contents and hide their own title.
    const float title_width = ImGui::CalcTextSize(title.c_str()).x + 3 * ImGui::GetFrameHeight();
    ImGui::SetNextWindowSizeConstraints(ImVec2(title_width, 0), ImVec2(FLT_MAX, FLT_MAX));
    bool close = false;
    // Begin returns false for a collapsed window, whose contents are then skipped, but End is due
    // either way. The title bar's close control clears `open`, the contents set `close`, and both
    // are acted on after End.
    if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_NoSavedSettings | window.flags)) {
      window.draw(app, view, close);
    }
    ImGui::End();
    if (close || !open) app.show_window(window.which, false);
  }
}

void draw_central_panel(App& app, const View& view, const PanelLayout& layout, const UtcTime& utc) {
  // Over the frequency card the wheel tunes; it must not scroll the body as well.
  begin_panel(kCentralPanelName, layout.central_pos, layout.central_size, rgba(15, 15, 20), ImVec2(10, 10),
              app.over_frequency_display() ? ImGuiWindowFlags_NoScrollWithMouse : ImGuiWindowFlags_None);
  draw_body(app, view, utc);
  end_panel();
}

}  // namespace ondalink::ui
