#pragma once

#include <imgui.h>

#include "app/app.hpp"
#include "base/version.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::ui {

// Window names of the fixed panels.
inline constexpr const char* kTopPanelName = "##top_panel";
inline constexpr const char* kCentralPanelName = "##central_panel";
inline constexpr const char* kStatusLineName = "##status_line";

// Tool window titles.
using ::ondalink::kWikiWindowTitle;
inline constexpr const char* kComWindowTitle = "Paramètres de Communication";
inline constexpr const char* kMemoryWindowTitle = "Gestionnaire des Mémoires SQL";
inline constexpr const char* kCsvWindowTitle = "Importateur / Exportateur CSV";
inline constexpr const char* kGainsWindowTitle = "Réglages Gains & Niveaux";

// Where the three fixed panels sit in a display of the given size, in points.
struct PanelLayout {
  ImVec2 top_pos, top_size;
  ImVec2 central_pos, central_size;
  ImVec2 status_pos, status_size;
};
PanelLayout compute_panel_layout(const ImVec2& display_size);

// A colour from bytes.
ImVec4 rgba(int r, int g, int b, int a = 255);

// A fixed, undecorated panel with its own fill and inner margin; always closed with end_panel().
void begin_panel(const char* name, const ImVec2& pos, const ImVec2& size, const ImVec4& fill,
                 const ImVec2& margin, ImGuiWindowFlags extra_flags = ImGuiWindowFlags_None);
void end_panel();

void draw_top_panel(App& app, const View& view, const PanelLayout& layout);
void draw_tool_windows(App& app, const View& view);
void draw_central_panel(App& app, const View& view, const PanelLayout& layout, const UtcTime& utc);

}  // namespace ondalink::ui
