#pragma once

#include <string_view>
#include <vector>

#include <imgui.h>

#include "app/app.hpp"
#include "gui/view/widgets.hpp"

namespace ondalink::test_support {

// Runs real ImGui frames of the application without a window or renderer, with
// synthetic mouse and keyboard input. Widgets drawn through the project's helpers
// are found by their label. One harness owns one ImGui context; the font atlas
// (the program's real fonts) is built once per test binary and shared.
class UiHarness {
 public:
  explicit UiHarness(App& app, ImVec2 display_size = ImVec2(1120, 800));
  ~UiHarness();
  UiHarness(const UiHarness&) = delete;
  UiHarness& operator=(const UiHarness&) = delete;

  // One whole frame with the input set so far.
  void frame();
  // Several frames, for ImGui to settle after a change.
  void frames(int count);

  const ui::WidgetRegistry& widgets() const { return registry_; }
  // The item drawn with this label in the last frame; fails the test when there is none.
  const ui::WidgetRegistry::Item& find(std::string_view label) const;

  // Pointer input. Positions are in points.
  void move_mouse(ImVec2 pos);
  void mouse_button(bool down);
  // Hover, press and release over the item's centre, then a frame showing the result.
  void click(std::string_view label);
  void click_at(ImVec2 pos);
  void wheel(float vertical);

  // Keyboard input by ImGuiKey (the harness maps each to its own key index). Space
  // and the arrows also reach the application as key events, as the window shell
  // reports them; events wait for the next frame.
  void key(ImGuiKey key, bool down);
  // An auto-repeated press of a key held down.
  void key_repeat(ImGuiKey key);
  // Press in one frame, release in the next.
  void tap_key(ImGuiKey key);
  // The window gains or loses the keyboard (or is hidden).
  void set_window_focused(bool focused);
  void type_text(const char* utf8);

  // Clicks the title-bar close control of the tool window with this title.
  void close_window(const char* title);

  ImGuiContext* context() const { return context_; }

 private:
  App& app_;
  ImGuiContext* context_;
  ui::WidgetRegistry registry_;
  ui::View view_;
  ImVec2 display_size_;
  std::vector<KeyEvent> key_events_;
};

}  // namespace ondalink::test_support
