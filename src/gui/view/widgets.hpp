#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "app/key_events.hpp"
#include "gui/view/scope_image.hpp"

namespace ondalink::ui {

// Where each labelled widget was drawn in the last frame, so that tests (and
// nothing else) can find a control by its label and drive it with real input.
class WidgetRegistry {
 public:
  struct Item {
    std::string label;  // as given by the drawing code, before display conversion
    ImGuiID id;
    ImRect rect;
    std::string window;  // name of the window the item was drawn in
  };

  void set_enabled(bool enabled) { enabled_ = enabled; }
  bool enabled() const { return enabled_; }

  void begin_frame() { items_.clear(); }
  // Records the last submitted ImGui item under `label`.
  void record_last_item(std::string_view label);
  // Records an area whose item ImGui does not leave as the last one (an open combo box).
  void record_area(std::string_view label, const ImRect& rect);

  // The first item drawn with this label in the last frame, or null.
  const Item* find(std::string_view label) const;
  const std::vector<Item>& items() const { return items_; }

 private:
  bool enabled_ = false;
  std::vector<Item> items_;
};

class FontLibrary;

// What the drawing code needs besides App.
struct View {
  const FontLibrary* fonts = nullptr;
  WidgetRegistry* registry = nullptr;
  bool window_focused = true;     // the window has the keyboard and is shown
  bool pointer_in_window = true;  // the window system says the pointer is over the window
  const std::vector<KeyEvent>* key_events = nullptr;  // since the last frame, in order
  ScopeImages scope_images{};  // none: the scope draws its labels and axis only

  void record(std::string_view label) const {
    if (registry && registry->enabled()) registry->record_last_item(label);
  }
  void record_area(std::string_view label, const ImRect& rect) const {
    if (registry && registry->enabled()) registry->record_area(label, rect);
  }
};

// Standard ImGui widgets whose labels pass through display_text() and are recorded.
bool button(const View& view, std::string_view label, const ImVec2& size = ImVec2(0, 0));
bool small_button(const View& view, std::string_view label);
void text(const View& view, std::string_view label);
// A one-line text field bound to `value`, edited in its display form so that
// characters the 16-bit font cannot hold survive an edit. True when changed.
bool text_field(const View& view, const char* id, std::string& value, float width);

}  // namespace ondalink::ui
