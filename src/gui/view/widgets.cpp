/*
 * Wraps ImGui widgets so that a label is converted by display_text() for drawing but recorded as
 * the caller gave it. Each wrapper submits its widget first and records it straight after, because
 * the registry reads ImGui's last item. Entries pile up in drawing order until begin_frame()
 * clears them.
 */
#include "gui/view/widgets.hpp"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include "gui/fonts/fonts.hpp"

namespace ondalink::ui {

void WidgetRegistry::record_last_item(std::string_view label) {
  const ImGuiContext& g = *ImGui::GetCurrentContext();
  const ImGuiWindow* window = g.CurrentWindow;
  items_.push_back(Item{std::string(label), g.LastItemData.ID, g.LastItemData.Rect,
                        window ? std::string(window->Name) : std::string()});
}

void WidgetRegistry::record_area(std::string_view label, const ImRect& rect) {
  const ImGuiWindow* window = ImGui::GetCurrentContext()->CurrentWindow;
  // The id is 0 because no ImGui item stands behind the area.
  items_.push_back(Item{std::string(label), 0, rect, window ? std::string(window->Name) : std::string()});
}

// The pointer goes into the vector, so the next recording or begin_frame() may invalidate it.
const WidgetRegistry::Item* WidgetRegistry::find(std::string_view label) const {
  for (const Item& item : items_) {
    if (item.label == label) return &item;
  }
  return nullptr;
}

bool button(const View& view, std::string_view label, const ImVec2& size) {
  const std::string shown = display_text(label);
  const bool clicked = ImGui::Button(shown.c_str(), size);
  view.record(label);
  return clicked;
}

bool small_button(const View& view, std::string_view label) {
  const std::string shown = display_text(label);
  const bool clicked = ImGui::SmallButton(shown.c_str());
  view.record(label);
  return clicked;
}

bool text_field(const View& view, const char* id, std::string& value, float width) {
  std::string shown = display_text(value);
  ImGui::SetNextItemWidth(width);
  const bool changed = ImGui::InputText(id, &shown);
  view.record(id);
  // Written only after an edit; otherwise merely showing the field would replace characters that
  // display_text() converts.
  if (changed) value = edited_text(shown, value);
  return changed;
}

void text(const View& view, std::string_view label) {
  const std::string shown = display_text(label);
  ImGui::TextUnformatted(shown.c_str(), shown.c_str() + shown.size());
  view.record(label);
}

}  // namespace ondalink::ui
