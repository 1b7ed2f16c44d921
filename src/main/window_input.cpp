/*
 * Turns GLFW's callbacks into ImGui input and into the key events the interface acts on. The
 * constructor reads the window's state once, then registers callbacks that find the object through
 * the window's user pointer. Sizes, pointer and button changes are stored and copied into ImGuiIO
 * by new_frame(), while keys, characters, wheel and focus changes go there as they arrive. The
 * ImGui context must exist before the object is built and outlive it, since constructor and
 * destructor both call ImGui::GetIO().
 */
#include "main/window_input.hpp"

#include <GLFW/glfw3.h>
#include <imgui.h>

#include <cfloat>
#include <optional>
#include <utility>

namespace ondalink {
namespace {

// A key outside these five gives nullopt: on_key() then updates ImGui's state only and queues no
// event.
std::optional<Key> key_of(int glfw_key) {
  switch (glfw_key) {
    case GLFW_KEY_SPACE: return Key::Space;
    case GLFW_KEY_LEFT: return Key::Left;
    case GLFW_KEY_RIGHT: return Key::Right;
    case GLFW_KEY_UP: return Key::Up;
    case GLFW_KEY_DOWN: return Key::Down;
    default: return std::nullopt;
  }
}

// ImGui looks up its editing and navigation keys through this table. The values index KeysDown, so
// they must be the same GLFW codes that on_key() writes with.
void map_keys(ImGuiIO& io) {
  io.KeyMap[ImGuiKey_Tab] = GLFW_KEY_TAB;
  io.KeyMap[ImGuiKey_LeftArrow] = GLFW_KEY_LEFT;
  io.KeyMap[ImGuiKey_RightArrow] = GLFW_KEY_RIGHT;
  io.KeyMap[ImGuiKey_UpArrow] = GLFW_KEY_UP;
  io.KeyMap[ImGuiKey_DownArrow] = GLFW_KEY_DOWN;
  io.KeyMap[ImGuiKey_PageUp] = GLFW_KEY_PAGE_UP;
  io.KeyMap[ImGuiKey_PageDown] = GLFW_KEY_PAGE_DOWN;
  io.KeyMap[ImGuiKey_Home] = GLFW_KEY_HOME;
  io.KeyMap[ImGuiKey_End] = GLFW_KEY_END;
  io.KeyMap[ImGuiKey_Insert] = GLFW_KEY_INSERT;
  io.KeyMap[ImGuiKey_Delete] = GLFW_KEY_DELETE;
  io.KeyMap[ImGuiKey_Backspace] = GLFW_KEY_BACKSPACE;
  io.KeyMap[ImGuiKey_Space] = GLFW_KEY_SPACE;
  io.KeyMap[ImGuiKey_Enter] = GLFW_KEY_ENTER;
  io.KeyMap[ImGuiKey_Escape] = GLFW_KEY_ESCAPE;
  io.KeyMap[ImGuiKey_KeyPadEnter] = GLFW_KEY_KP_ENTER;
  io.KeyMap[ImGuiKey_A] = GLFW_KEY_A;
  io.KeyMap[ImGuiKey_C] = GLFW_KEY_C;
  io.KeyMap[ImGuiKey_V] = GLFW_KEY_V;
  io.KeyMap[ImGuiKey_X] = GLFW_KEY_X;
  io.KeyMap[ImGuiKey_Y] = GLFW_KEY_Y;
  io.KeyMap[ImGuiKey_Z] = GLFW_KEY_Z;
}

}  // namespace

// Works only while the user pointer is set, from the constructor's call until the end of the
// destructor, as the pointer is dereferenced directly.
WindowInput& WindowInput::of(GLFWwindow* window) {
  return *static_cast<WindowInput*>(glfwGetWindowUserPointer(window));
}

WindowInput::WindowInput(GLFWwindow* window) : window_(window) {
  // Asked once, while the window is new; callbacks keep the answers current.
  glfwGetWindowSize(window, &window_width_, &window_height_);
  glfwGetFramebufferSize(window, &framebuffer_width_, &framebuffer_height_);
  glfwGetCursorPos(window, &pointer_x_, &pointer_y_);
  // GLFW gives the position relative to the content area even when the pointer is outside it, so
  // the bounds decide: in a window 1120 wide, x = 1119 is inside and 1120 is not.
  pointer_inside_ = pointer_x_ >= 0 && pointer_y_ >= 0 && pointer_x_ < window_width_ && pointer_y_ < window_height_;
  focused_ = glfwGetWindowAttrib(window, GLFW_FOCUSED) == GLFW_TRUE;
  iconified_ = glfwGetWindowAttrib(window, GLFW_ICONIFIED) == GLFW_TRUE;
  last_time_ = glfwGetTime();

  ImGuiIO& io = ImGui::GetIO();
  io.BackendPlatformName = "ondalink_glfw";
  io.BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
  map_keys(io);
  io.ClipboardUserData = window;
  // A plain function pointer can capture nothing, so the window reaches both hooks through
  // ClipboardUserData.
  io.SetClipboardTextFn = [](void* user, const char* text) { glfwSetClipboardString(static_cast<GLFWwindow*>(user), text); };
  io.GetClipboardTextFn = [](void* user) { return glfwGetClipboardString(static_cast<GLFWwindow*>(user)); };

  // Set before the callbacks, since they reach this object through of().
  glfwSetWindowUserPointer(window, this);
  glfwSetKeyCallback(window, [](GLFWwindow* w, int key, int, int action, int) { of(w).on_key(key, action); });
  // Text arrives here with the keyboard layout applied; on_key() sees key codes only.
  glfwSetCharCallback(window, [](GLFWwindow* w, unsigned int c) {
    of(w).seen_ = true;
    ImGui::GetIO().AddInputCharacter(c);
  });
  glfwSetMouseButtonCallback(window, [](GLFWwindow* w, int button, int action, int) {
    of(w).on_mouse_button(button, action);
  });
  glfwSetScrollCallback(window, [](GLFWwindow* w, double x, double y) {
    of(w).seen_ = true;
    ImGuiIO& io = ImGui::GetIO();
    // Added, not assigned: several scroll events can come before one frame, and ImGui clears the
    // sums when a frame ends.
    io.MouseWheelH += static_cast<float>(x);
    io.MouseWheel += static_cast<float>(y);
  });
  glfwSetCursorPosCallback(window, [](GLFWwindow* w, double x, double y) { of(w).on_cursor(x, y); });
  glfwSetCursorEnterCallback(window, [](GLFWwindow* w, int entered) { of(w).on_cursor_enter(entered == GLFW_TRUE); });
  glfwSetWindowFocusCallback(window, [](GLFWwindow* w, int focused) { of(w).on_focus(focused == GLFW_TRUE); });
  glfwSetWindowIconifyCallback(window, [](GLFWwindow* w, int iconified) {
    of(w).iconified_ = iconified == GLFW_TRUE;
    of(w).seen_ = of(w).redraw_all_ = true;
  });
  glfwSetWindowSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    of(w).window_width_ = width;
    of(w).window_height_ = height;
    of(w).seen_ = of(w).redraw_all_ = true;
  });
  glfwSetFramebufferSizeCallback(window, [](GLFWwindow* w, int width, int height) {
    of(w).framebuffer_width_ = width;
    of(w).framebuffer_height_ = height;
    of(w).seen_ = of(w).redraw_all_ = true;
  });
  glfwSetWindowRefreshCallback(window, [](GLFWwindow* w) { of(w).seen_ = of(w).redraw_all_ = true; });
  glfwSetWindowContentScaleCallback(window, [](GLFWwindow* w, float, float) { of(w).seen_ = of(w).redraw_all_ = true; });
}

// The callbacks are removed before the user pointer is cleared, so none can go through of() with a
// null pointer.
WindowInput::~WindowInput() {
  glfwSetKeyCallback(window_, nullptr);
  glfwSetCharCallback(window_, nullptr);
  glfwSetMouseButtonCallback(window_, nullptr);
  glfwSetScrollCallback(window_, nullptr);
  glfwSetCursorPosCallback(window_, nullptr);
  glfwSetCursorEnterCallback(window_, nullptr);
  glfwSetWindowFocusCallback(window_, nullptr);
  glfwSetWindowIconifyCallback(window_, nullptr);
  glfwSetWindowSizeCallback(window_, nullptr);
  glfwSetFramebufferSizeCallback(window_, nullptr);
  glfwSetWindowRefreshCallback(window_, nullptr);
  glfwSetWindowContentScaleCallback(window_, nullptr);
  glfwSetWindowUserPointer(window_, nullptr);
  ImGuiIO& io = ImGui::GetIO();
  io.SetClipboardTextFn = nullptr;
  io.GetClipboardTextFn = nullptr;
  io.ClipboardUserData = nullptr;
}

void WindowInput::new_frame() {
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(window_width_), static_cast<float>(window_height_));
  // A zero size would divide by zero, so the scale is then left alone. Normally 2240 pixels over
  // 1120 coordinates give 2.
  if (window_width_ > 0 && window_height_ > 0) {
    io.DisplayFramebufferScale = ImVec2(static_cast<float>(framebuffer_width_) / static_cast<float>(window_width_),
                                        static_cast<float>(framebuffer_height_) / static_cast<float>(window_height_));
  }
  const double now = glfwGetTime();
  // ImGui wants a positive step, so a sixtieth of a second stands in when the clock has not
  // advanced.
  io.DeltaTime = now > last_time_ ? static_cast<float>(now - last_time_) : 1.0f / 60.0f;
  last_time_ = now;

  // A click shorter than a frame still reaches ImGui as a press, then a release.
  std::optional<ImVec2> change_at;
  // Takes at most one change per button and frame: a press and a release queued together show as
  // down now and up in the next frame. If several buttons change in the same frame, the position
  // of the highest-numbered one is kept.
  for (std::size_t button = 0; button < button_changes_.size(); ++button) {
    auto& changes = button_changes_[button];
    if (!changes.empty()) {
      button_shown_down_[button] = changes.front().down;
      change_at = ImVec2(static_cast<float>(changes.front().x), static_cast<float>(changes.front().y));
      changes.pop_front();
    }
    io.MouseDown[button] = button_shown_down_[button];
  }
  // A change is shown where it happened, even if the pointer has moved on since, so a click lands
  // on what was under it.
  if (change_at) {
    io.MousePos = *change_at;
  } else {
    // Outside the window the position is passed on only while the left button is held, so a drag
    // can go past the edge; otherwise -FLT_MAX tells ImGui there is no pointer.
    io.MousePos = pointer_inside_ || io.MouseDown[0]
                      ? ImVec2(static_cast<float>(pointer_x_), static_cast<float>(pointer_y_))
                      : ImVec2(-FLT_MAX, -FLT_MAX);
  }
  // What is still queued needs frames of its own, at once.
  for (const auto& changes : button_changes_) seen_ = seen_ || !changes.empty();
}

// Reading clears the flag, so a second call returns false until something new happens or
// new_frame() finds clicks still queued.
bool WindowInput::take_seen() { return std::exchange(seen_, false); }
bool WindowInput::take_redraw_all() { return std::exchange(redraw_all_, false); }

std::vector<KeyEvent> WindowInput::take_keys() {
  std::vector<KeyEvent> keys;
  keys.swap(keys_);
  return keys;
}

void WindowInput::on_key(int key, int action) {
  seen_ = true;
  ImGuiIO& io = ImGui::GetIO();
  // GLFW_KEY_UNKNOWN is -1 and would index before the array.
  if (key >= 0 && key < static_cast<int>(IM_ARRAYSIZE(io.KeysDown))) {
    if (action == GLFW_PRESS) io.KeysDown[key] = true;
    if (action == GLFW_RELEASE) io.KeysDown[key] = false;
  }
  // Worked out from the key states after each event: with both Ctrl keys held, releasing one
  // leaves KeyCtrl set.
  io.KeyCtrl = io.KeysDown[GLFW_KEY_LEFT_CONTROL] || io.KeysDown[GLFW_KEY_RIGHT_CONTROL];
  io.KeyShift = io.KeysDown[GLFW_KEY_LEFT_SHIFT] || io.KeysDown[GLFW_KEY_RIGHT_SHIFT];
  io.KeyAlt = io.KeysDown[GLFW_KEY_LEFT_ALT] || io.KeysDown[GLFW_KEY_RIGHT_ALT];
  io.KeySuper = io.KeysDown[GLFW_KEY_LEFT_SUPER] || io.KeysDown[GLFW_KEY_RIGHT_SUPER];

  const std::optional<Key> ours = key_of(key);
  if (!ours) return;
  const KeyAction what = action == GLFW_PRESS    ? KeyAction::Press
                         : action == GLFW_REPEAT ? KeyAction::Repeat
                                                 : KeyAction::Release;
  keys_.push_back(KeyEvent{*ours, what});
}

void WindowInput::on_mouse_button(int button, int action) {
  seen_ = true;
  // There are five queues, as many as ImGui has mouse buttons, while GLFW can report eight.
  if (button < 0 || button >= 5) return;
  // Keeps the position of this moment, which on_cursor() may overwrite before new_frame() shows
  // the change.
  button_changes_[static_cast<std::size_t>(button)].push_back({action == GLFW_PRESS, pointer_x_, pointer_y_});
}

void WindowInput::on_cursor(double x, double y) {
  seen_ = true;
  pointer_x_ = x;
  pointer_y_ = y;
}

void WindowInput::on_cursor_enter(bool entered) {
  seen_ = true;
  pointer_inside_ = entered;
}

// GLFW follows a loss of focus with releases for the keys and buttons still held, so the other
// handlers see them come up.
void WindowInput::on_focus(bool focused) {
  seen_ = redraw_all_ = true;
  focused_ = focused;
  ImGui::GetIO().AddFocusEvent(focused);
}

}  // namespace ondalink
