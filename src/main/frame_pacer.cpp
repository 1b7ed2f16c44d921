#include "main/frame_pacer.hpp"

namespace ondalink {

FramePacer::WaitPlan FramePacer::plan_wait(std::optional<SteadyTime> deadline) const {
  if (settle_frames_left_ > 0) return {WaitKind::Poll};
  if (deadline) return {WaitKind::Until, *deadline};
  return {WaitKind::Forever};
}

bool FramePacer::should_draw(bool input_seen, bool repaint_requested, bool deadline_due) {
  if (input_seen) {
    settle_frames_left_ = kSettleFrames;
    return true;
  }
  if (settle_frames_left_ > 0) {
    --settle_frames_left_;
    return true;
  }
  return repaint_requested || deadline_due;
}

}  // namespace ondalink
