#pragma once

#include <chrono>

#include "base/unique_fd.hpp"

namespace ondalink {

// Ends another thread's wait: the waiting thread sleeps in wait_until() (or
// polls fd() beside descriptors of its own), and any thread may signal() it.
// Signals given while nobody waits are kept until the next clear().
class Wakeup {
 public:
  using Deadline = std::chrono::steady_clock::time_point;

  // Throws std::system_error when the system has no descriptor left.
  Wakeup();

  int fd() const { return fd_.get(); }

  // Safe from any thread, at any time.
  void signal() const;

  // Takes the pending signals; true when there were any.
  bool clear() const;

  // Sleeps until a signal or the deadline; true (and the signals taken) when signalled.
  bool wait_until(Deadline deadline) const;

 private:
  UniqueFd fd_;
};

}  // namespace ondalink
