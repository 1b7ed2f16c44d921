#pragma once

#include <chrono>
#include <optional>

#include "app/clock.hpp"

namespace ondalink {

// Decides when the event-driven loop draws: on input (plus a couple of frames for
// ImGui to settle), on a repaint request, or when a requested instant has come.
// Otherwise the loop sleeps in the window system's event wait. Repaint requests
// from the radio link coalesce to at most one frame per kRepaintInterval, or per
// kMeterRepaintInterval when only a meter moved (the S-meter is read 25 times a
// second; drawn 12 times it still follows the band, at half the cost); input is
// never held back.
class FramePacer {
 public:
  static constexpr int kSettleFrames = 2;
  static constexpr std::chrono::milliseconds kRepaintInterval{33};
  static constexpr std::chrono::milliseconds kMeterRepaintInterval{80};

  enum class WaitKind { Poll, Until, Forever };
  struct WaitPlan {
    WaitKind kind;
    SteadyTime until{};
  };

  // How to wait for the next reason to draw.
  WaitPlan plan_wait(std::optional<SteadyTime> deadline) const;

  // Whether to draw now, given what woke the loop. `meters_only`: the repaint
  // request shows nothing but meter readings.
  bool should_draw(SteadyTime now, bool input_seen, bool repaint_requested, bool deadline_due,
                   bool meters_only = false);

  // A repaint was asked for and waits for its turn.
  bool frame_due() const { return repaint_pending_; }
  // The window cannot be seen: no frame waits any more, not even to settle, so the
  // loop sleeps until input or a deadline.
  void stand_down() {
    settle_frames_left_ = 0;
    repaint_pending_ = false;
  }

 private:
  bool draw_at(SteadyTime now);

  int settle_frames_left_ = 0;
  bool repaint_pending_ = false;
  std::chrono::milliseconds pending_interval_ = kRepaintInterval;
  std::optional<SteadyTime> last_frame_;
};

}  // namespace ondalink
