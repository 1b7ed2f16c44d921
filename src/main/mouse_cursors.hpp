#pragma once

#include <imgui.h>

struct GLFWwindow;
struct GLFWcursor;

namespace ondalink {

// The cursors the window shell draws itself, on top of those of ImGui's GLFW back
// end: the open hand over the tuning knob. Owns them; destroy before the window.
class MouseCursors {
 public:
  explicit MouseCursors(float coords_per_point);
  ~MouseCursors();
  MouseCursors(const MouseCursors&) = delete;
  MouseCursors& operator=(const MouseCursors&) = delete;

  // After each frame, with the cursor the frame asked for. The back end must not
  // see a cursor it does not know, so it is kept away while ours is shown.
  void apply(GLFWwindow* window, ImGuiMouseCursor wanted);

 private:
  GLFWcursor* open_hand_ = nullptr;
  bool showing_ = false;
};

}  // namespace ondalink
