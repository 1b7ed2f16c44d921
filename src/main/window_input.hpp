#pragma once

#include <array>
#include <deque>
#include <vector>

#include "app/key_events.hpp"

struct GLFWwindow;

namespace ondalink {

// Everything the window system tells the window, taken from GLFW's callbacks and
// handed to ImGui. Nothing is asked of the window system while a frame is built:
// under X11 each question (focus, pointer, size) is a round trip to the server,
// and they used to cost more than drawing a changed meter.
//
// It also keeps what the shell needs between frames: whether anything happened,
// whether the whole window must be drawn again, and the keys the interface acts
// on as events (ImGui 1.86 only keeps the keys' state, in which a tap shorter
// than a frame is lost).
class WindowInput {
 public:
  // Installs the callbacks; `window` must outlive this object, which must not move.
  explicit WindowInput(GLFWwindow* window);
  ~WindowInput();
  WindowInput(const WindowInput&) = delete;
  WindowInput& operator=(const WindowInput&) = delete;

  // Before ImGui::NewFrame(): display size, time step, pointer, buttons, in
  // window coordinates (the shell converts them to points).
  void new_frame();

  // Something happened since the last call.
  bool take_seen();
  // The window was resized, exposed, refocused or restored since the last call.
  bool take_redraw_all();
  std::vector<KeyEvent> take_keys();

  bool pointer_inside() const { return pointer_inside_; }
  // The window is not iconified. (It is hidden only before the loop starts.)
  bool on_screen() const { return !iconified_; }
  // The window has the keyboard and can be seen.
  bool in_use() const { return focused_ && !iconified_; }

 private:
  static WindowInput& of(GLFWwindow* window);
  void on_key(int key, int action);
  void on_mouse_button(int button, int action);
  void on_cursor(double x, double y);
  void on_cursor_enter(bool entered);
  void on_focus(bool focused);

  GLFWwindow* window_;
  bool seen_ = true;        // the first frame is always drawn
  bool redraw_all_ = true;  // what the window shows may be lost or stale
  bool pointer_inside_ = false;
  bool focused_ = false;
  bool iconified_ = false;
  double pointer_x_ = 0, pointer_y_ = 0;
  int window_width_ = 0, window_height_ = 0;
  int framebuffer_width_ = 0, framebuffer_height_ = 0;
  // Presses and releases not shown to ImGui yet, in order, with where the pointer
  // was: ImGui 1.86 sees one state per frame, so each frame shows the next one.
  // Two quick clicks on the transmit button are a key and an unkey, never one key.
  struct ButtonChange {
    bool down;
    double x, y;
  };
  std::array<std::deque<ButtonChange>, 5> button_changes_;
  std::array<bool, 5> button_shown_down_{};
  double last_time_ = 0.0;
  std::vector<KeyEvent> keys_;
};

}  // namespace ondalink
