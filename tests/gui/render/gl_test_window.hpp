#pragma once

#include <memory>
#include <string>

#include "support/scratch_directory.hpp"
#include "support/xvfb_server.hpp"

struct GLFWwindow;

namespace ondalink::test_support {

// A hidden window with a current OpenGL 3 context, on a private Xvfb server with
// Mesa's software rasteriser: what the program draws with on a machine without a GPU.
class GlTestWindow {
 public:
  // Null and `problem` filled when the context cannot be made; `missing_xvfb`
  // when only the X server is missing.
  static std::unique_ptr<GlTestWindow> open(int width, int height, std::string& problem, bool& missing_xvfb);
  ~GlTestWindow();
  GlTestWindow(const GlTestWindow&) = delete;
  GlTestWindow& operator=(const GlTestWindow&) = delete;

 private:
  GlTestWindow(ScratchDirectory scratch, XvfbServer xvfb) : scratch_(std::move(scratch)), xvfb_(std::move(xvfb)) {}

  ScratchDirectory scratch_;
  XvfbServer xvfb_;
  GLFWwindow* window_ = nullptr;
};

}  // namespace ondalink::test_support
