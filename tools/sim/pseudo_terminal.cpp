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
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    error = std::strerror(errno);
    return std::nullopt;
  }
  if (::grantpt(master) != 0 || ::unlockpt(master) != 0) {
    error = std::strerror(errno);
    ::close(master);
    return std::nullopt;
  }
  char name[128];
  if (::ptsname_r(master, name, sizeof name) != 0) {
    error = std::strerror(errno);
    ::close(master);
    return std::nullopt;
  }
  const int far_end = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (far_end < 0) {
    error = std::strerror(errno);
    ::close(master);
    return std::nullopt;
  }
  // Raw from the start: no echo, no line editing, no character translation.
  termios tio{};
  ::tcgetattr(far_end, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(far_end, TCSANOW, &tio);
  return PseudoTerminal(master, far_end, name);
}

PseudoTerminal::PseudoTerminal(PseudoTerminal&& other) noexcept
    : master_(std::exchange(other.master_, -1)),
      far_end_(std::exchange(other.far_end_, -1)),
      path_(std::move(other.path_)) {}

PseudoTerminal::~PseudoTerminal() {
  hang_up();
  if (far_end_ >= 0) ::close(far_end_);
}

std::size_t PseudoTerminal::read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout) {
  if (master_ < 0) return 0;
  pollfd pfd{master_, POLLIN, 0};
  if (::poll(&pfd, 1, static_cast<int>(timeout.count())) <= 0 || !(pfd.revents & POLLIN)) return 0;
  const ssize_t n = ::read(master_, buffer.data(), buffer.size());
  return n > 0 ? static_cast<std::size_t>(n) : 0;
}

void PseudoTerminal::write(std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (master_ >= 0 && done < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    done += static_cast<std::size_t>(n);
  }
}

void PseudoTerminal::hang_up() {
  if (master_ >= 0) ::close(std::exchange(master_, -1));
}

}  // namespace ondalink::sim
