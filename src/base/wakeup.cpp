#include "base/wakeup.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <system_error>

namespace ondalink {

namespace {

// ppoll() rather than poll(): a deadline less than a millisecond away must neither
// spin nor be rounded up to a whole one.
timespec time_left(Wakeup::Deadline deadline) {
  const auto left = std::max(deadline - std::chrono::steady_clock::now(), Wakeup::Deadline::duration::zero());
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds);
  return {static_cast<time_t>(seconds.count()), static_cast<long>(nanoseconds.count())};
}

}  // namespace

Wakeup::Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (!fd_.valid()) throw std::system_error(errno, std::system_category(), "eventfd");
}

void Wakeup::signal() const {
  const std::uint64_t one = 1;
  // Fails only when the counter is full, and then the fd is readable anyway.
  [[maybe_unused]] const auto written = ::write(fd_.get(), &one, sizeof one);
}

bool Wakeup::clear() const {
  std::uint64_t count = 0;
  return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
}

bool Wakeup::wait_until(Deadline deadline) const {
  pollfd signalled{fd_.get(), POLLIN, 0};
  int ready;
  do {
    const timespec left = time_left(deadline);
    ready = ::ppoll(&signalled, 1, &left, nullptr);
  } while (ready < 0 && errno == EINTR);
  return ready > 0 && clear();
}

}  // namespace ondalink
