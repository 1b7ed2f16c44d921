/*
 * Runs one interface frame in a fixed order: App's state is advanced first, the panels and tool
 * windows are drawn from it, and keyboard input is handled after them.
 */
#include "gui/view/frame.hpp"

#include "gui/view/key_input.hpp"
#include "gui/view/panels.hpp"
#include "gui/view/status_line.hpp"
#include "gui/view/theme.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

void run_frame(App& app, const View& view) {
  if (view.registry) view.registry->begin_frame();

  const UtcTime utc = app.begin_frame();
  // Said again by the COM window while its port field has the keyboard.
  app.set_port_being_typed(false);

  apply_theme();
  // The same test guards the matching PopFont(); the pointer must not change in between.
  if (view.fonts) ImGui::PushFont(view.fonts->body());

  const PanelLayout layout = compute_panel_layout(ImGui::GetIO().DisplaySize);
  draw_top_panel(app, view, layout);
  draw_tool_windows(app, view);
  draw_central_panel(app, view, layout, utc);
  draw_status_line(app, view, layout);
  app.note_drawn();
  // Comes after the windows so that the port field has already reported whether it holds the
  // keyboard.
  handle_key_input(app, view);

  if (view.fonts) ImGui::PopFont();
  app.end_frame();
}

}  // namespace ondalink::ui
