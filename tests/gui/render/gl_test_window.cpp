/*
 * Starts a private X server, points the process at it and at software rendering, then creates a
 * hidden GLFW window and makes its context current, reporting a failure as null with a message.
 */
#include "gl_test_window.hpp"

#include <GLFW/glfw3.h>

#include <chrono>
#include <cstdlib>
#include <memory>

namespace ondalink::test_support {

std::unique_ptr<GlTestWindow> GlTestWindow::open(int width, int height, std::string& problem, bool& missing_xvfb) {
  missing_xvfb = false;
  auto scratch = ScratchDirectory::create();
  if (!scratch) {
    problem = scratch.error().message;
    return nullptr;
  }
  auto xvfb = XvfbServer::start(scratch->path() / "xvfb.log", std::chrono::seconds(20));
  if (!xvfb) {
    missing_xvfb = xvfb.error().program_missing;
    problem = xvfb.error().message;
    return nullptr;
  }
  std::unique_ptr<GlTestWindow> window(new GlTestWindow(std::move(*scratch), std::move(*xvfb)));
  // Set before glfwInit, which connects to the display named in the environment. Both variables
  // stay set for the whole process.
  setenv("DISPLAY", window->xvfb_.display_name().c_str(), 1);
  setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
  if (!glfwInit()) {
    problem = "GLFW could not start";
    return nullptr;
  }
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
  window->window_ = glfwCreateWindow(width, height, "render test", nullptr, nullptr);
  if (!window->window_) {
    problem = "no OpenGL 3 window";
    // The destructor does nothing without a window, so GLFW is shut down here.
    glfwTerminate();
    return nullptr;
  }
  glfwMakeContextCurrent(window->window_);
  return window;
}

GlTestWindow::~GlTestWindow() {
  if (!window_) return;
  // Members are destroyed after this body, so GLFW lets go of the display before the X server
  // stops.
  glfwDestroyWindow(window_);
  glfwTerminate();
}

}  // namespace ondalink::test_support
