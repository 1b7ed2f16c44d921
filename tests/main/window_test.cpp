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
#include "support/program_window.hpp"
#include "support/scratch_test.hpp"
#include "support/x11_connection.hpp"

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
class ProgramUnderXvfb : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (HasFatalFailure()) return;
    auto program = ProgramWindow::start(*scratch_, {ONDALINK_EXECUTABLE}, kTitle, kDeadline);
    if (!program && program.error().program_missing) {
      GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh test installs it)";
    }
    ASSERT_TRUE(program) << program.error().message;
    program_.emplace(std::move(*program));
  }

  std::optional<ProgramWindow> program_;
};

TEST_F(ProgramUnderXvfb, WindowHasItsTitleInitialSizeAndMinimumSize) {
  X11Connection& x11 = program_->x11();
  const XWindowId window = program_->window();
  // Found by _NET_WM_NAME; tools that only read WM_NAME must see the same title.
  EXPECT_EQ(x11.names_of(window).wm_name, kTitle);
  EXPECT_EQ(x11.size_of(window), (WindowSize{1120, 800}));
  // The program sets its size limits once the window is up, so the hint may
  // arrive a moment after the window shows; a window manager follows such changes.
  const WindowSize expected_minimum{950, 600};
  std::optional<WindowSize> minimum;
  poll_until(kDeadline, [&] {
    minimum = x11.minimum_size_hint_of(window);
    return minimum == expected_minimum;
  });
  EXPECT_EQ(minimum, expected_minimum);
}

TEST_F(ProgramUnderXvfb, ExitsWithStatusZeroWhenTheWindowManagerAsksToClose) {
  ASSERT_EQ(program_->x11().request_close(program_->window()), CloseRequest::Sent);
  EXPECT_EQ(program_->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error_of(*scratch_);
}

TEST(ProgramWithoutDisplay, ExitsWithStatusOneAndSaysWhyOnStandardError) {
  auto scratch = ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  // Neither DISPLAY nor WAYLAND_DISPLAY is passed on.
  auto program = ChildProcess::spawn(
      program_request(*scratch, {ONDALINK_EXECUTABLE}, {"HOME=" + scratch->subdirectory("home").string()}));
  ASSERT_TRUE(program) << program.error().message;

  EXPECT_EQ(program->wait_or_kill(kDeadline), ProcessEnd::exited(1));
  const std::string error_output = standard_error_of(*scratch);
  EXPECT_TRUE(error_output.starts_with("Error: ")) << error_output;
}

}  // namespace
}  // namespace ondalink
