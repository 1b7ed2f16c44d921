/*
 * Merges frame requests from several threads into one flag, so that a burst wakes the loop once
 * until take_request clears it. The flag is atomic, while the waker and the deadline share the
 * mutex.
 */
#include "app/repaint_scheduler.hpp"

namespace ondalink {

void RepaintScheduler::request_now() {
  // A request not yet taken has already woken the loop, or will.
  if (requested_.exchange(true)) return;
  std::lock_guard lock(mutex_);
  if (waker_) waker_();
}

void RepaintScheduler::request_urgently() {
  requested_.store(true);
  std::lock_guard lock(mutex_);
  if (waker_) waker_();
}

void RepaintScheduler::request_at(SteadyTime when) {
  std::lock_guard lock(mutex_);
  if (!deadline_ || when < *deadline_) deadline_ = when;
}

bool RepaintScheduler::take_request() { return requested_.exchange(false); }

std::optional<SteadyTime> RepaintScheduler::deadline() const {
  std::lock_guard lock(mutex_);
  return deadline_;
}

void RepaintScheduler::clear_deadline_if_due(SteadyTime now) {
  std::lock_guard lock(mutex_);
  if (deadline_ && *deadline_ <= now) deadline_.reset();
}

void RepaintScheduler::set_waker(std::function<void()> waker) {
  std::lock_guard lock(mutex_);
  // The waker is called under this same mutex, so once this returns the old one is no longer
  // running.
  waker_ = std::move(waker);
}

RepaintHandle RepaintScheduler::handle() {
  // The scheduler must already be owned by a shared_ptr, or shared_from_this throws.
  return [self = shared_from_this()] { self->request_now(); };
}

}  // namespace ondalink
