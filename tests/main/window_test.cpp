// Runs the real program: under a private Xvfb server with Mesa's software
// OpenGL, and without any display at all.
#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "base/version.hpp"
#include "support/child_process.hpp"
#include "support/polling.hpp"
#include "support/sanitizer_environment.hpp"
#include "support/scratch_directory.hpp"
#include "support/x11_connection.hpp"
#include "support/xvfb_server.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

constexpr std::string_view kTitle = kWindowTitle;
// Generous because a sanitizer build with software OpenGL starts slowly; every
// wait ends as soon as its condition holds.
constexpr std::chrono::milliseconds kDeadline = 20s;

// The program writes its files in its working directory, so each run gets a
// fresh one, and a home of its own.
SpawnRequest program_request(const ScratchDirectory& scratch, std::vector<std::string> display_environment) {
  SpawnRequest request;
  request.argv = {ONDALINK_EXECUTABLE};
  request.environment = std::move(display_environment);
  request.environment.push_back("HOME=" + scratch.subdirectory("home").string());
  for (std::string& entry : sanitizer_environment()) request.environment.push_back(std::move(entry));
  request.working_directory = scratch.subdirectory("work");
  request.stdout_path = scratch.path() / "stdout.txt";
  request.stderr_path = scratch.path() / "stderr.txt";
  return request;
}

std::string standard_error_of(const ScratchDirectory& scratch) {
  return read_text_file(scratch.path() / "stderr.txt");
}

class ProgramUnderXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    auto scratch = ScratchDirectory::create();
    ASSERT_TRUE(scratch) << scratch.error().message;
    scratch_.emplace(std::move(*scratch));

    auto xvfb = XvfbServer::start(scratch_->path() / "xvfb.log", kDeadline);
    if (!xvfb && xvfb.error().program_missing) {
      GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh test installs it)";
    }
    ASSERT_TRUE(xvfb) << xvfb.error().message;
    xvfb_.emplace(std::move(*xvfb));

    auto x11 = X11Connection::open(xvfb_->display_name());
    ASSERT_TRUE(x11) << x11.error().message;
    x11_.emplace(std::move(*x11));

    auto program = ChildProcess::spawn(
        program_request(*scratch_, {"DISPLAY=" + xvfb_->display_name(), "LIBGL_ALWAYS_SOFTWARE=1"}));
    ASSERT_TRUE(program) << program.error().message;
    program_.emplace(std::move(*program));

    std::optional<ProcessEnd> early_end;
    poll_until(kDeadline, [&] {
      window_ = x11_->find_viewable_window(kTitle);
      early_end = program_->poll();
      return window_ || early_end;
    });
    if (!window_) {
      FAIL() << "no viewable window titled \"" << kTitle << "\"; the program "
             << (early_end ? ::testing::PrintToString(*early_end) : "still runs")
             << "; its standard error:\n"
             << standard_error_of(*scratch_);
    }
  }

  // Declared in start order: the program is killed before its X server stops.
  std::optional<ScratchDirectory> scratch_;
  std::optional<XvfbServer> xvfb_;
  std::optional<X11Connection> x11_;
  std::optional<ChildProcess> program_;
  std::optional<XWindowId> window_;
};

TEST_F(ProgramUnderXvfb, WindowHasItsTitleInitialSizeAndMinimumSize) {
  // Found by _NET_WM_NAME; tools that only read WM_NAME must see the same title.
  EXPECT_EQ(x11_->names_of(*window_).wm_name, kTitle);
  EXPECT_EQ(x11_->size_of(*window_), (WindowSize{1120, 800}));
  // The program sets its size limits once the window is up, so the hint may
  // arrive a moment after the window shows; a window manager follows such changes.
  const WindowSize expected_minimum{950, 600};
  std::optional<WindowSize> minimum;
  poll_until(kDeadline, [&] {
    minimum = x11_->minimum_size_hint_of(*window_);
    return minimum == expected_minimum;
  });
  EXPECT_EQ(minimum, expected_minimum);
}

TEST_F(ProgramUnderXvfb, ExitsWithStatusZeroWhenTheWindowManagerAsksToClose) {
  ASSERT_EQ(x11_->request_close(*window_), CloseRequest::Sent);
  EXPECT_EQ(program_->wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error_of(*scratch_);
}

TEST(ProgramWithoutDisplay, ExitsWithStatusOneAndSaysWhyOnStandardError) {
  auto scratch = ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  // Neither DISPLAY nor WAYLAND_DISPLAY is passed on.
  auto program = ChildProcess::spawn(program_request(*scratch, {}));
  ASSERT_TRUE(program) << program.error().message;

  EXPECT_EQ(program->wait_or_kill(kDeadline), ProcessEnd::exited(1));
  const std::string error_output = standard_error_of(*scratch);
  EXPECT_TRUE(error_output.starts_with("Error: ")) << error_output;
}

}  // namespace
}  // namespace ondalink
