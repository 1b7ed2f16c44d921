/*
 * Launches an X server as a child process and learns from the server itself which display it took.
 * The child gets the write end of a pipe, and start() reads the display number from the other end
 * and puts a colon before it. The parent has to close its own write end between spawning and
 * reading. A failed start and the destructor both end the child through terminate().
 */
#include "support/xvfb_server.hpp"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <sstream>

#include "support/scratch_directory.hpp"
#include "support/unique_fd.hpp"

namespace ondalink::test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The descriptor number the server writes its display number to.
constexpr int kDisplayFdInChild = 3;
constexpr std::chrono::milliseconds kShutdownGrace{5000};

struct Pipe {
  UniqueFd read_end;
  UniqueFd write_end;
};

std::optional<Pipe> make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// Xvfb writes the display number and a newline once it accepts connections,
// and closes the descriptor if it exits first.
std::optional<std::string> read_display_number(int fd, std::chrono::milliseconds timeout) {
  // One deadline covers the whole loop, so neither an interrupted call nor a number arriving in
  // pieces extends the wait.
  const auto deadline = Clock::now() + timeout;
  std::string text;
  while (text.find('\n') == std::string::npos) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return std::nullopt;
    pollfd readable{fd, POLLIN, 0};
    const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return std::nullopt;
    char buffer[32];
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    // A count of 0 is end of file: the server has gone, so this gives up without waiting out the
    // timeout.
    if (count <= 0) return std::nullopt;
    text.append(buffer, static_cast<size_t>(count));
  }
  text.erase(text.find('\n'));
  // all_of holds for an empty string, hence the separate test. "1\n" passes as "1", while a bare
  // newline is refused.
  if (text.empty() || !std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); })) {
    return std::nullopt;
  }
  return text;
}

std::string path_of_caller() {
  const char* path = std::getenv("PATH");
  return path ? path : "/usr/bin:/bin";
}

}  // namespace

Outcome<XvfbServer> XvfbServer::start(const std::filesystem::path& log_path,
                                      std::chrono::milliseconds timeout) {
  auto pipe = make_pipe();
  if (!pipe) return Failure{std::string("cannot create a pipe: ") + std::strerror(errno)};

  SpawnRequest request;
  // With -displayfd the server picks a free display number itself, so parallel runs don't clash.
  // Without -noreset it would reset whenever its last client disconnects.
  request.argv = {"Xvfb",    "-displayfd", std::to_string(kDisplayFdInChild),
                  "-screen", "0",          "1280x1024x24",
                  "-nolisten", "tcp",      "-ac",
                  "-noreset"};
  request.environment = {"PATH=" + path_of_caller()};
  request.stdout_path = log_path;
  request.stderr_path = log_path;
  request.inherited_fds = {{pipe->write_end.get(), kDisplayFdInChild}};

  auto process = ChildProcess::spawn(request);
  if (!process) return process.error();
  // Only the server may hold the write end, so that its exit shows up as end of file.
  pipe->write_end.reset();

  const auto number = read_display_number(pipe->read_end.get(), timeout);
  if (!number) {
    // Ending the server before its log is read lets the message include how it ended and what it
    // wrote until then.
    const auto end = process->terminate(kShutdownGrace);
    std::ostringstream message;
    message << "Xvfb gave no display number within " << timeout.count() << " ms; it " << end
            << ". Its log:\n"
            << read_text_file(log_path);
    return Failure{message.str()};
  }
  return XvfbServer(std::move(*process), ":" + *number);
}

XvfbServer::~XvfbServer() {
  // SIGTERM lets the server remove its lock file in /tmp.
  if (process_.pid() >= 0) process_.terminate(kShutdownGrace);
}

}  // namespace ondalink::test_support
