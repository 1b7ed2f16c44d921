#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/repaint_handle.hpp"
#include "app/clock.hpp"

namespace ondalink {

// Collects the reasons for drawing another frame. Other threads ask for a frame
// at once; the interface thread may also ask for one after a delay. The window
// shell installs a waker that interrupts its event wait.
class RepaintScheduler : public std::enable_shared_from_this<RepaintScheduler> {
 public:
  // Any thread.
  void request_now();
  // Any thread: wakes the loop even while it holds requests back.
  void request_urgently();
  // Interface thread: a frame no later than `when`.
  void request_at(SteadyTime when);

  // Shell side: whether a frame was asked for since the last call (and forget it).
  bool take_request();
  // Shell side: counts as asked already, so that requests wake nobody, while a
  // frame that will take every message is due anyway.
  void hold_requests() { requested_.store(true); }
  // Shell side: the earliest requested instant, if any (kept until it passes).
  std::optional<SteadyTime> deadline() const;
  // Shell side: forgets the deadline once it has been served at `now`.
  void clear_deadline_if_due(SteadyTime now);

  // The waker is called from request_now() on whatever thread asked; pass an
  // empty function to detach it before the window goes away.
  void set_waker(std::function<void()> waker);

  // A handle for the link worker; it keeps the scheduler alive on its own.
  RepaintHandle handle();

 private:
  std::atomic<bool> requested_{false};
  mutable std::mutex mutex_;
  std::function<void()> waker_;
  std::optional<SteadyTime> deadline_;
};

}  // namespace ondalink
