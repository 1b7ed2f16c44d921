/*
 * Brings up a private X server, connects to it, spawns the program on that display and waits until
 * its window shows. Each step needs the one before, and a failed step returns its Failure while
 * the objects already made are destroyed in reverse order, the program before its display.
 * program_request() and standard_error_of() agree on the name stderr.txt, which lets a failed
 * start quote the program's own output.
 */
#include "support/program_window.hpp"

#include <optional>
#include <sstream>
#include <utility>

#include "support/polling.hpp"
#include "support/sanitizer_environment.hpp"

namespace ondalink::test_support {

SpawnRequest program_request(const ScratchDirectory& scratch, std::vector<std::string> argv,
                             std::vector<std::string> environment) {
  SpawnRequest request;
  request.argv = std::move(argv);
  request.environment = std::move(environment);
  for (std::string& entry : sanitizer_environment()) request.environment.push_back(std::move(entry));
  request.working_directory = scratch.subdirectory("work");
  request.stdout_path = scratch.path() / "stdout.txt";
  request.stderr_path = scratch.path() / "stderr.txt";
  return request;
}

std::string standard_error_of(const ScratchDirectory& scratch) {
  return read_text_file(scratch.path() / "stderr.txt");
}

Outcome<ProgramWindow> ProgramWindow::start(const ScratchDirectory& scratch, std::vector<std::string> argv,
                                            std::string_view title, std::chrono::milliseconds timeout) {
  auto xvfb = XvfbServer::start(scratch.path() / "xvfb.log", timeout);
  if (!xvfb) return xvfb.error();
  auto x11 = X11Connection::open(xvfb->display_name());
  if (!x11) return x11.error();
  auto process = ChildProcess::spawn(
      program_request(scratch, std::move(argv),
                      {"DISPLAY=" + xvfb->display_name(), "LIBGL_ALWAYS_SOFTWARE=1",
                       "HOME=" + scratch.subdirectory("home").string()}));
  if (!process) return process.error();

  std::optional<XWindowId> window;
  std::optional<ProcessEnd> early_end;
  // The lambda leaves its findings in window and early_end; the bool it returns only ends the
  // wait. An early exit cuts the wait short instead of using up the time-out, and a window found
  // in the same round as the exit still counts as success.
  poll_until(timeout, [&] {
    window = x11->find_viewable_window(title);
    early_end = process->poll();
    return window || early_end;
  });
  if (!window) {
    std::ostringstream message;
    message << "no viewable window titled \"" << title << "\"; the program ";
    if (early_end) {
      message << *early_end;
    } else {
      message << "still runs";
    }
    message << "; its standard error:\n" << standard_error_of(scratch);
    return Failure{message.str()};
  }
  return ProgramWindow(std::move(*xvfb), std::move(*x11), std::move(*process), *window);
}

}  // namespace ondalink::test_support
