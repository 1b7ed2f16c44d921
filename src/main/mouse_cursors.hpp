#pragma once

#include <imgui.h>

struct GLFWwindow;
struct GLFWcursor;

namespace ondalink {

// The pointer's shape, as ImGui asks for it, and the open hand over the tuning
// knob, drawn here. Changes the window's cursor only when the shape changes.
// Owns the cursors; destroy before the window.
class MouseCursors {
 public:
  explicit MouseCursors(float coords_per_point);
  ~MouseCursors();
  MouseCursors(const MouseCursors&) = delete;
  MouseCursors& operator=(const MouseCursors&) = delete;

  // After each frame, with the cursor the frame asked for.
  void apply(GLFWwindow* window, ImGuiMouseCursor wanted);

 private:
  GLFWcursor* cursor_for(ImGuiMouseCursor wanted) const;

  GLFWcursor* open_hand_ = nullptr;
  GLFWcursor* standard_[ImGuiMouseCursor_COUNT] = {};
  ImGuiMouseCursor shown_ = ImGuiMouseCursor_Arrow;
};

}  // namespace ondalink
