/*
 * Creates a pseudo-terminal, sets it to raw mode through its far end and returns both ends in one
 * object. Traffic then goes through the master end alone. Once that end is closed, read and
 * line_speed give 0 and write does nothing.
 */
#include "pseudo_terminal.hpp"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ondalink::sim {

std::optional<PseudoTerminal> PseudoTerminal::open(std::string& error) {
  UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  char name[128];
  // The order matters: the far end can be opened only after grantpt and unlockpt have succeeded.
  if (!master.valid() || ::grantpt(master.get()) != 0 || ::unlockpt(master.get()) != 0 ||
      ::ptsname_r(master.get(), name, sizeof name) != 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // Non-blocking: like the radio, the simulator never waits for a controller
  // that stopped reading; what does not fit in the line's buffer is lost.
  ::fcntl(master.get(), F_SETFL, ::fcntl(master.get(), F_GETFL) | O_NONBLOCK);
  UniqueFd far_end(::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!far_end.valid()) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  // Raw from the start: no echo, no line editing, no character translation.
  termios tio{};
  ::tcgetattr(far_end.get(), &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(far_end.get(), TCSANOW, &tio);
  return PseudoTerminal(std::move(master), std::move(far_end), name);
}

std::size_t PseudoTerminal::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  if (!master_.valid()) return 0;
  pollfd pfd{master_.get(), POLLIN, 0};
  // A time-out, a failed poll and an event without data all give 0, so callers need hung_up() to
  // tell a closed line from a quiet one.
  if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0 || !(pfd.revents & POLLIN)) return 0;
  const ssize_t n = ::read(master_.get(), buffer.data(), buffer.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

unsigned PseudoTerminal::line_speed() const {
  termios tio{};
  if (!master_.valid() || ::tcgetattr(master_.get(), &tio) != 0) return 0;
  // The B constants are codes that need not equal the speed, hence the table.
  switch (::cfgetospeed(&tio)) {
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    default: return 0;
  }
}

void PseudoTerminal::write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (master_.valid() && done < bytes.size()) {
    const ssize_t n = ::write(master_.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    // A full buffer ends the write here, so the start of a frame may have left without its end.
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace ondalink::sim
