/*
 * Builds the cursors once, then switches the window between them. The open hand is painted from a
 * character grid into RGBA pixels, while the others come from GLFW's standard set and sit in an
 * array indexed by ImGui's cursor number. GLFW must be initialised before construction and still
 * running at destruction.
 */
#include "main/mouse_cursors.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <GLFW/glfw3.h>

#include "gui/view/cursors.hpp"

namespace ondalink {

namespace {

// An open hand, palm towards the operator: '#' outline, '.' fill.
constexpr const char* kOpenHand[16] = {
    "       ##       ",
    "   ## #..###    ",
    "  #..##..#..#   ",
    "  #..##..#..# # ",
    "   #..#..#..##.#",
    "   #..#..#..#..#",
    " ## #.......#..#",
    "#..##..........#",
    "#...#.........# ",
    " #............# ",
    "  #...........# ",
    "  #..........#  ",
    "   #.........#  ",
    "    #.......#   ",
    "     #......#   ",
    "     #......#   ",
};

GLFWcursor* make_open_hand(int scale) {
  const int side = 16 * scale;
  std::vector<unsigned char> pixels(static_cast<std::size_t>(side * side * 4), 0);
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      // Integer division repeats each grid cell scale times both ways: at scale 2, pixels 6 and 7
      // both read column 3.
      const char c = kOpenHand[y / scale][x / scale];
      // The buffer starts zeroed, so a skipped pixel keeps alpha 0 and stays transparent.
      if (c == ' ') continue;
      const unsigned char v = c == '#' ? 0 : 255;
      unsigned char* p = &pixels[static_cast<std::size_t>((y * side + x) * 4)];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  GLFWimage image{side, side, pixels.data()};
  // GLFW copies the pixels, so the local buffer may go. The hot spot is the middle of the hand:
  // (16, 16) in a 32-pixel image at scale 2.
  return glfwCreateCursor(&image, 8 * scale, 8 * scale);
}

}  // namespace

// The grid grows by whole steps: 1.5 rounds to 2, 0.4 is raised to 1 and 6 is held at 4.
MouseCursors::MouseCursors(float coords_per_point)
    : open_hand_(make_open_hand(std::clamp(static_cast<int>(std::lround(coords_per_point)), 1, 4))) {
  // Where the window system takes no cursor of ours, the pointing hand stands in.
  if (!open_hand_) open_hand_ = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
  // GLFW 3.3 has no diagonal or four-way resize cursors: those stay arrows.
  standard_[ImGuiMouseCursor_TextInput] = glfwCreateStandardCursor(GLFW_IBEAM_CURSOR);
  standard_[ImGuiMouseCursor_ResizeNS] = glfwCreateStandardCursor(GLFW_VRESIZE_CURSOR);
  standard_[ImGuiMouseCursor_ResizeEW] = glfwCreateStandardCursor(GLFW_HRESIZE_CURSOR);
  standard_[ImGuiMouseCursor_Hand] = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
}

MouseCursors::~MouseCursors() {
  if (open_hand_) glfwDestroyCursor(open_hand_);
  for (GLFWcursor* cursor : standard_) {
    if (cursor) glfwDestroyCursor(cursor);
  }
}

GLFWcursor* MouseCursors::cursor_for(ImGuiMouseCursor wanted) const {
  // Tested before the range check, so this value need not be an index into standard_.
  if (wanted == ui::kGrabCursor) return open_hand_;
  if (wanted < 0 || wanted >= ImGuiMouseCursor_COUNT) return nullptr;
  return standard_[wanted];  // null: the window system's arrow
}

void MouseCursors::apply(GLFWwindow* window, ImGuiMouseCursor wanted) {
  // shown_ starts as the arrow, which a new window already shows, so asking for it first makes no
  // call.
  if (wanted == shown_) return;
  shown_ = wanted;
  glfwSetInputMode(window, GLFW_CURSOR, wanted == ImGuiMouseCursor_None ? GLFW_CURSOR_HIDDEN : GLFW_CURSOR_NORMAL);
  glfwSetCursor(window, cursor_for(wanted));
}

}  // namespace ondalink
