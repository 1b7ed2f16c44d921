/*
 * Keeps the state shared by the two halves of the loop: plan_wait says how long to sleep without
 * changing anything, and should_draw, called after waking, updates the counters and decides. Each
 * drawn frame passes through draw_at, which restarts the interval and clears the waiting repaint.
 */
#include "main/frame_pacer.hpp"

#include <algorithm>

namespace ondalink {

FramePacer::WaitPlan FramePacer::plan_wait(std::optional<SteadyTime> deadline) const {
  if (settle_frames_left_ > 0) return {WaitKind::Poll};
  std::optional<SteadyTime> until = deadline;
  if (repaint_pending_) {
    // Before the first frame a repaint waits for nothing: should_draw accepts it at once too.
    const SteadyTime next_repaint = last_frame_ ? *last_frame_ + pending_interval_ : SteadyTime{};
    until = until ? std::min(*until, next_repaint) : next_repaint;
  }
  if (until) return {WaitKind::Until, *until};
  return {WaitKind::Forever};
}

bool FramePacer::draw_at(SteadyTime now) {
  last_frame_ = now;
  repaint_pending_ = false;
  return true;
}

bool FramePacer::should_draw(SteadyTime now, bool input_seen, bool repaint_requested, bool deadline_due,
                             bool meters_only) {
  if (input_seen) {
    settle_frames_left_ = kSettleFrames;
    return draw_at(now);
  }
  if (settle_frames_left_ > 0) {
    --settle_frames_left_;
    return draw_at(now);
  }
  if (deadline_due) return draw_at(now);
  if (repaint_requested) {
    const auto interval = meters_only ? kMeterRepaintInterval : kRepaintInterval;
    // The shorter interval wins: a full repaint cuts a waiting 80 ms to 33 ms, and a later meter
    // request cannot lengthen it.
    pending_interval_ = repaint_pending_ ? std::min(pending_interval_, interval) : interval;
    repaint_pending_ = true;
  }
  if (repaint_pending_ && (!last_frame_ || now - *last_frame_ >= pending_interval_)) return draw_at(now);
  return false;
}

}  // namespace ondalink
