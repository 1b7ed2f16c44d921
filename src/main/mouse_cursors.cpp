#include "main/mouse_cursors.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include <GLFW/glfw3.h>

#include "gui/app/view/cursors.hpp"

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
      const char c = kOpenHand[y / scale][x / scale];
      if (c == ' ') continue;
      const unsigned char v = c == '#' ? 0 : 255;
      unsigned char* p = &pixels[static_cast<std::size_t>((y * side + x) * 4)];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  GLFWimage image{side, side, pixels.data()};
  return glfwCreateCursor(&image, 8 * scale, 8 * scale);
}

}  // namespace

MouseCursors::MouseCursors(float coords_per_point)
    : open_hand_(make_open_hand(std::clamp(static_cast<int>(std::lround(coords_per_point)), 1, 4))) {
  // Where the window system takes no cursor of ours, the pointing hand stands in.
  if (!open_hand_) open_hand_ = glfwCreateStandardCursor(GLFW_HAND_CURSOR);
}

MouseCursors::~MouseCursors() {
  if (open_hand_) glfwDestroyCursor(open_hand_);
}

void MouseCursors::apply(GLFWwindow* window, ImGuiMouseCursor wanted) {
  ImGuiIO& io = ImGui::GetIO();
  if (wanted == ui::kGrabCursor) {
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange;
    if (!showing_) glfwSetCursor(window, open_hand_);
    showing_ = true;
    return;
  }
  if (!showing_) return;
  showing_ = false;
  io.ConfigFlags &= ~ImGuiConfigFlags_NoMouseCursorChange;
  // The back end sets ImGui's choice at the start of the next frame; until then, the arrow.
  glfwSetCursor(window, nullptr);
}

}  // namespace ondalink
