#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "support/child_process.hpp"
#include "support/outcome.hpp"
#include "support/scratch_directory.hpp"
#include "support/x11_connection.hpp"
#include "support/xvfb_server.hpp"

namespace ondalink::test_support {

// The program under test, run in a scratch directory laid out as work/ (its
// working directory), stdout.txt and stderr.txt. It sees only the given
// environment and, in a sanitizer build, the sanitizer's entries.
SpawnRequest program_request(const ScratchDirectory& scratch, std::vector<std::string> argv,
                             std::vector<std::string> environment);

// What the program run by program_request wrote on its standard error.
std::string standard_error_of(const ScratchDirectory& scratch);

// The program run by program_request on a private Xvfb server (its log in
// xvfb.log) with Mesa's software OpenGL and the scratch's home/ as HOME, once
// its window is viewable. The program is killed before its X server stops.
class ProgramWindow {
 public:
  // The failure reports program_missing when Xvfb is not installed; when no
  // window shows in time, it says how the program ended and what it wrote on
  // its standard error.
  static Outcome<ProgramWindow> start(const ScratchDirectory& scratch, std::vector<std::string> argv,
                                      std::string_view title, std::chrono::milliseconds timeout);

  const std::string& display_name() const { return xvfb_.display_name(); }
  X11Connection& x11() { return x11_; }
  ChildProcess& process() { return process_; }
  XWindowId window() const { return window_; }

 private:
  ProgramWindow(XvfbServer xvfb, X11Connection x11, ChildProcess process, XWindowId window)
      : xvfb_(std::move(xvfb)), x11_(std::move(x11)), process_(std::move(process)), window_(window) {}

  // Declared in start order, so destroyed in the reverse.
  XvfbServer xvfb_;
  X11Connection x11_;
  ChildProcess process_;
  XWindowId window_;
};

}  // namespace ondalink::test_support
