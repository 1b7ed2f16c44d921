#pragma once

#include <optional>

#include "gui/app/state/clock.hpp"

namespace ondalink {

// Decides when the event-driven loop draws: on input (plus a couple of frames for
// ImGui to settle), on a repaint request, or when a requested instant has come.
// Otherwise the loop sleeps in the window system's event wait.
class FramePacer {
 public:
  static constexpr int kSettleFrames = 2;

  enum class WaitKind { Poll, Until, Forever };
  struct WaitPlan {
    WaitKind kind;
    SteadyTime until{};
  };

  // How to wait for the next reason to draw.
  WaitPlan plan_wait(std::optional<SteadyTime> deadline) const;

  // Whether to draw after a wake-up, given what woke the loop.
  bool should_draw(bool input_seen, bool repaint_requested, bool deadline_due);

 private:
  int settle_frames_left_ = 0;
};

}  // namespace ondalink
