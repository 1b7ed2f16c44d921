/*
 * Turns scripted input into complete ImGui frames and makes the drawn widgets findable by label.
 * Input methods only write to the context's state or queue key events; nothing happens until
 * frame() runs the application's view over them. Pointer position, buttons and held keys last
 * until changed, while wheel movement and key events serve a single frame. Methods that touch
 * ImGui select their own context first, because the current context is global and another harness
 * may have set it.
 */
#include "ui_harness.hpp"

#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <optional>

#include "gui/view/frame.hpp"
#include "gui/fonts/fonts.hpp"

namespace ondalink::test_support {

namespace {

// The library is loaded into the atlas, so the atlas must be declared, and therefore built, first.
struct SharedFonts {
  ImFontAtlas atlas;
  ui::FontLibrary library;
  SharedFonts() : library(ui::FontLibrary::load(atlas, 1.0f)) {}
};

SharedFonts& shared_fonts() {
  // Built at the first call and kept until the program ends, so it outlives the contexts that
  // share the atlas.
  static SharedFonts fonts;
  return fonts;
}

}  // namespace

UiHarness::UiHarness(App& app, ImVec2 display_size)
    : app_(app), context_(ImGui::CreateContext(&shared_fonts().atlas)), display_size_(display_size) {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  // Without file names ImGui neither reads nor writes settings or logs on disk, so no window
  // layout carries over between tests.
  io.IniFilename = nullptr;
  io.LogFilename = nullptr;
  io.DisplaySize = display_size_;
  io.DeltaTime = 1.0f / 60.0f;
  // Each key maps to its own number, which lets key() index KeysDown directly with an ImGuiKey.
  for (int key = 0; key < ImGuiKey_COUNT; ++key) io.KeyMap[key] = key;
  registry_.set_enabled(true);
  // The view keeps pointers to members of this object, which is why the harness must not be
  // copied.
  view_ = ui::View{&shared_fonts().library, &registry_};
  view_.key_events = &key_events_;
  frames(2);
}

UiHarness::~UiHarness() { ImGui::DestroyContext(context_); }

void UiHarness::frame() {
  ImGui::SetCurrentContext(context_);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = display_size_;
  io.DeltaTime = 1.0f / 60.0f;
  ImGui::NewFrame();
  ui::run_frame(app_, view_);
  ImGui::Render();
  io.MouseWheel = 0.0f;
  // Cleared only after the view has run, so each event is seen by exactly one frame.
  key_events_.clear();
}

void UiHarness::frames(int count) {
  for (int i = 0; i < count; ++i) frame();
}

const ui::WidgetRegistry::Item& UiHarness::find(std::string_view label) const {
  const ui::WidgetRegistry::Item* item = registry_.find(label);
  if (!item) {
    // Records a failure without stopping the test; the caller goes on with an empty item.
    ADD_FAILURE() << "no widget labelled \"" << label << "\" in the last frame";
    static const ui::WidgetRegistry::Item kNone{};
    return kNone;
  }
  return *item;
}

void UiHarness::move_mouse(ImVec2 pos) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().MousePos = pos;
}

void UiHarness::mouse_button(bool down) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().MouseDown[0] = down;
}

void UiHarness::click_at(ImVec2 pos) {
  // ImGui detects presses and releases by comparing button states between frames, so hovering,
  // pressing and releasing each need their own.
  move_mouse(pos);
  frame();
  mouse_button(true);
  frame();
  mouse_button(false);
  frame();
  // One more frame, so that what the click changed is what the last frame shows.
  frame();
}

void UiHarness::click(std::string_view label) {
  const ui::WidgetRegistry::Item& item = find(label);
  // The centre is passed by value, so it stays valid when the frames below redraw the registry's
  // items.
  click_at(item.rect.GetCenter());
}

void UiHarness::wheel(float vertical) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().MouseWheel += vertical;
}

namespace {

std::optional<Key> app_key(ImGuiKey key) {
  switch (key) {
    case ImGuiKey_Space: return Key::Space;
    case ImGuiKey_LeftArrow: return Key::Left;
    case ImGuiKey_RightArrow: return Key::Right;
    case ImGuiKey_UpArrow: return Key::Up;
    case ImGuiKey_DownArrow: return Key::Down;
    default: return std::nullopt;
  }
}

}  // namespace

void UiHarness::key(ImGuiKey key, bool down) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().KeysDown[key] = down;
  // Other keys reach ImGui alone and queue no application event.
  if (const auto k = app_key(key)) key_events_.push_back({*k, down ? KeyAction::Press : KeyAction::Release});
}

void UiHarness::key_repeat(ImGuiKey key) {
  if (const auto k = app_key(key)) key_events_.push_back({*k, KeyAction::Repeat});
}

void UiHarness::set_window_focused(bool focused) { view_.window_focused = focused; }

void UiHarness::tap_key(ImGuiKey imgui_key) {
  key(imgui_key, true);
  frame();
  key(imgui_key, false);
  frame();
}

void UiHarness::type_text(const char* utf8) {
  ImGui::SetCurrentContext(context_);
  ImGui::GetIO().AddInputCharactersUTF8(utf8);
}

void UiHarness::close_window(const char* title) {
  ImGui::SetCurrentContext(context_);
  const ImGuiWindow* window = ImGui::FindWindowByName(ui::display_text(title).c_str());
  // ImGui remembers closed windows, so finding one by name does not mean it is open.
  if (!window || !window->Active) {
    ADD_FAILURE() << "no open window titled \"" << title << "\"";
    return;
  }
  // ImGui puts the close button at the right end of the title bar, one font size wide.
  const ImRect bar = window->TitleBarRect();
  const ImGuiStyle& style = ImGui::GetStyle();
  const float size = ImGui::GetFontSize();
  // Aims at the button's centre: with a right edge at 500, padding 4 and font size 13, x is 500 -
  // 4 - 6.5 = 489.5.
  click_at(ImVec2(bar.Max.x - style.FramePadding.x - size * 0.5f, bar.GetCenter().y));
}

}  // namespace ondalink::test_support
