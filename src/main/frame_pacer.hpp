#pragma once

#include <chrono>
#include <optional>

#include "gui/app/state/clock.hpp"

namespace ondalink {

// Decides when the event-driven loop draws: on input (plus a couple of frames for
// ImGui to settle), on a repaint request, or when a requested instant has come.
// Otherwise the loop sleeps in the window system's event wait. Repaint requests
// from the radio link coalesce to at most one frame per kRepaintInterval; input
// is never held back.
class FramePacer {
 public:
  static constexpr int kSettleFrames = 2;
  static constexpr std::chrono::milliseconds kRepaintInterval{33};

  enum class WaitKind { Poll, Until, Forever };
  struct WaitPlan {
    WaitKind kind;
    SteadyTime until{};
  };

  // How to wait for the next reason to draw.
  WaitPlan plan_wait(std::optional<SteadyTime> deadline) const;

  // Whether to draw now, given what woke the loop.
  bool should_draw(SteadyTime now, bool input_seen, bool repaint_requested, bool deadline_due);

 private:
  bool draw_at(SteadyTime now);

  int settle_frames_left_ = 0;
  bool repaint_pending_ = false;
  std::optional<SteadyTime> last_frame_;
};

}  // namespace ondalink
