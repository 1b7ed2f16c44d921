// The serial port on POSIX systems, straight on termios: libserialport refuses
// pseudo-terminals, and those are what virtual radios and port bridges provide.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "comm/serial_port.hpp"
#include "base/unique_fd.hpp"

namespace ondalink {

namespace {

// Bounds each wait for room, not a whole write: it starts afresh after every part the line
// accepts.
constexpr std::chrono::milliseconds kWriteTimeout{10};

std::string system_error(int error) { return std::strerror(error); }

// termios takes its own B codes rather than a number of bauds. On false, `speed` is left unset and
// must not be used.
bool speed_constant(std::uint32_t baud_rate, speed_t& speed) {
  switch (baud_rate) {
    case 1200: speed = B1200; return true;
    case 2400: speed = B2400; return true;
    case 4800: speed = B4800; return true;
    case 9600: speed = B9600; return true;
    case 19200: speed = B19200; return true;
    case 38400: speed = B38400; return true;
    case 57600: speed = B57600; return true;
    case 115200: speed = B115200; return true;
#ifdef B230400
    case 230400: speed = B230400; return true;
#endif
    default: return false;
  }
}


// Relies on the state open_serial_port() leaves the descriptor in: non-blocking and raw, with VMIN
// and VTIME at 0. Without it, reads and writes could block the calling thread.
class PosixSerialPort final : public SerialPort {
 public:
  explicit PosixSerialPort(int fd) : fd_(fd) {}

  bool set_speed(std::uint32_t baud_rate) override {
    speed_t speed;
    // The current settings are read first so that only the speed changes and the raw mode set at
    // opening stays.
    termios tio{};
    if (!speed_constant(baud_rate, speed) || ::tcgetattr(fd_.get(), &tio) != 0) return false;
    if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return false;
    // What was on its way at the old speed is noise at the new one.
    if (::tcsetattr(fd_.get(), TCSANOW, &tio) != 0) return false;
    ::tcflush(fd_.get(), TCIOFLUSH);
    return true;
  }

  // The system may take only part of the buffer: if 6 bytes of 10 are accepted, `done` becomes 6
  // and the next write offers the last 4. When this returns false, the first bytes may therefore
  // already be on their way.
  bool write_all(std::span<const std::uint8_t> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t n = ::write(fd_.get(), bytes.data() + done, bytes.size() - done);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && errno != EAGAIN) return false;
      // Reached when the output queue is full (EAGAIN) or the write took nothing; waiting for room
      // here avoids spinning.
      pollfd pfd{fd_.get(), POLLOUT, 0};
      // Zero is the time-out and a negative result a failed wait; both give the write up.
      if (::poll(&pfd, 1, static_cast<int>(kWriteTimeout.count())) <= 0) return false;
      if (pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) return false;
    }
    return true;
  }

  ReadResult read_available(std::span<std::uint8_t> buffer) override {
    ssize_t n;
    do {
      n = ::read(fd_.get(), buffer.data(), buffer.size());
    } while (n < 0 && errno == EINTR);
    // Data is returned before the line's state is looked at, so bytes that came in ahead of a
    // hang-up are still delivered.
    if (n > 0) return {ReadStatus::Data, static_cast<std::size_t>(n), {}};
    if (n < 0 && errno == EAGAIN) return {ReadStatus::Empty, 0, {}};
    if (n < 0) return {ReadStatus::Error, 0, system_error(errno)};
    // With no minimum count set, a terminal answers an empty read with 0 bytes,
    // as it does once hung up: only the line's state tells the two apart.
    pollfd line{fd_.get(), POLLIN, 0};
    // A zero time-out only samples the state, which keeps the read from waiting.
    if (::poll(&line, 1, 0) < 0) return {ReadStatus::Error, 0, system_error(errno)};
    if (line.revents & POLLNVAL) return {ReadStatus::Error, 0, system_error(EBADF)};
    if (line.revents & (POLLHUP | POLLERR)) return {ReadStatus::Error, 0, system_error(EIO)};
    return {ReadStatus::Empty, 0, {}};
  }

 private:
  UniqueFd fd_;
};

}  // namespace

OpenedPort open_serial_port(const std::string& name, std::uint32_t baud_rate) {
  speed_t speed;
  // An unsupported speed is refused before the device is touched.
  if (!speed_constant(baud_rate, speed)) {
    return {nullptr, "vitesse non prise en charge (" + std::to_string(baud_rate) + " bauds)"};
  }

  // O_NONBLOCK keeps the open from waiting for a carrier and later makes a full queue answer
  // EAGAIN. O_NOCTTY stops the port from becoming the process's controlling terminal, and
  // O_CLOEXEC keeps it out of programs started later.
  UniqueFd fd(::open(name.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) {
    // Saved at once, since building the message may change errno.
    const int error = errno;
    if (error == EACCES) {
      return {nullptr, system_error(error) +
                           " (l'utilisateur doit appartenir au groupe des ports série, dialout :"
                           " sudo usermod -aG dialout $USER, puis rouvrir la session)"};
    }
    return {nullptr, system_error(error)};
  }
  if (!::isatty(fd.get())) return {nullptr, system_error(ENOTTY)};
  // Makes later opens of the same terminal fail with EBUSY, except for privileged processes.
  if (::ioctl(fd.get(), TIOCEXCL) != 0) return {nullptr, system_error(errno)};

  termios tio{};
  if (::tcgetattr(fd.get(), &tio) != 0) return {nullptr, system_error(errno)};
  ::cfmakeraw(&tio);
  // Clearing HUPCL keeps the system from changing the modem lines when the port is closed;
  // clearing CRTSCTS takes RTS away from flow control, so that it can be lowered below.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL);
  // CLOCAL ignores the carrier line, and CREAD turns the receiver on.
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once, even with nothing there; read_available() counts on it.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0 ||
      ::tcsetattr(fd.get(), TCSANOW, &tio) != 0) {
    return {nullptr, system_error(errno)};
  }

  // Pseudo-terminals have no modem lines and refuse this; that is fine.
  int lines = TIOCM_DTR | TIOCM_RTS;
  ::ioctl(fd.get(), TIOCMBIC, &lines);

  ::tcflush(fd.get(), TCIOFLUSH);
  return {std::make_unique<PosixSerialPort>(fd.release()), {}};
}

}  // namespace ondalink
