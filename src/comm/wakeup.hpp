#pragma once

#include <sys/eventfd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

#include "comm/unique_fd.hpp"

namespace ondalink {

// Ends another thread's wait on a descriptor: the waiting thread polls fd()
// beside the descriptors it waits for, and any thread may signal() it.
// Signals given while nobody waits are kept until the next clear().
class Wakeup {
 public:
  // Throws std::system_error when the system has no descriptor left.
  Wakeup() : fd_(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
    if (!fd_.valid()) throw std::system_error(errno, std::system_category(), "eventfd");
  }

  int fd() const { return fd_.get(); }

  // Safe from any thread, at any time.
  void signal() const {
    const std::uint64_t one = 1;
    // Fails only when the counter is full, and then the fd is readable anyway.
    [[maybe_unused]] const auto written = ::write(fd_.get(), &one, sizeof one);
  }

  // Takes the pending signals; true when there were any.
  bool clear() const {
    std::uint64_t count = 0;
    return ::read(fd_.get(), &count, sizeof count) == static_cast<ssize_t>(sizeof count);
  }

 private:
  UniqueFd fd_;
};

}  // namespace ondalink
