/*
 * Drives FramePacer with made-up instants, so no test sleeps or opens a window. In each round
 * should_draw takes the time and the reasons for waking and says whether to draw, then plan_wait
 * says how to sleep: poll, until an instant, or forever. The pacer carries state between the two
 * calls, namely the last frame's time, a held-back repaint and the settling frames still owed, so
 * the order of calls within a test matters.
 */
#include "main/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Kind = FramePacer::WaitKind;

const SteadyTime t0 = SteadyTime{} + 1h;

TEST(FramePacer, IdleLoopWaitsForeverAndDrawsNothingOnSpuriousWakeUps) {
  FramePacer pacer;
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, Kind::Forever);
  // A wake-up with every flag false must leave no trace, so the wait planned after it is still
  // Forever.
  EXPECT_FALSE(pacer.should_draw(t0, false, false, false));
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, Kind::Forever);
}

TEST(FramePacer, InputDrawsThenSettlesForTwoPolledFramesThenWaitsAgain) {
  FramePacer pacer;
  // Input is the second argument. It draws at once and owes kSettleFrames more frames, each drawn
  // with no flag set. One frame later than that, the same call is refused.
  ASSERT_TRUE(pacer.should_draw(t0, true, false, false));
  for (int i = 0; i < FramePacer::kSettleFrames; ++i) {
    EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, Kind::Poll) << i;
    EXPECT_TRUE(pacer.should_draw(t0 + 1ms * (i + 1), false, false, false)) << i;
  }
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, Kind::Forever);
  EXPECT_FALSE(pacer.should_draw(t0 + 5ms, false, false, false));
}

TEST(FramePacer, RepaintRequestsCoalesceToOneFramePerInterval) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.should_draw(t0, false, true, false));
  // Three more requests within the interval: one frame when it has passed.
  EXPECT_FALSE(pacer.should_draw(t0 + 5ms, false, true, false));
  EXPECT_FALSE(pacer.should_draw(t0 + 10ms, false, true, false));
  const auto plan = pacer.plan_wait(std::nullopt);
  EXPECT_EQ(plan.kind, Kind::Until);
  EXPECT_EQ(plan.until, t0 + FramePacer::kRepaintInterval);
  // Still refused at 20 ms with the request pending. The next call passes no flag either, so the
  // frame it draws comes from the remembered request.
  EXPECT_FALSE(pacer.should_draw(t0 + 20ms, false, false, false));
  EXPECT_TRUE(pacer.should_draw(t0 + FramePacer::kRepaintInterval, false, false, false));
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, Kind::Forever) << "nothing left pending";
}

TEST(FramePacer, MeterOnlyRepaintsComeLessOftenUnlessSomethingElseJoinsThem) {
  FramePacer pacer;
  ASSERT_TRUE(pacer.should_draw(t0, false, true, false, true));
  // The last argument marks a change that only concerns meters. It is held even after a full
  // kRepaintInterval, because the longer meter interval applies.
  EXPECT_FALSE(pacer.should_draw(t0 + FramePacer::kRepaintInterval, false, true, false, true));
  EXPECT_EQ(pacer.plan_wait(std::nullopt).until, t0 + FramePacer::kMeterRepaintInterval);
  EXPECT_TRUE(pacer.should_draw(t0 + FramePacer::kMeterRepaintInterval, false, false, false));

  // A frequency change joining a waiting meter change brings the frame forward.
  const SteadyTime t1 = t0 + FramePacer::kMeterRepaintInterval;
  EXPECT_FALSE(pacer.should_draw(t1 + 1ms, false, true, false, true));
  EXPECT_FALSE(pacer.should_draw(t1 + 2ms, false, true, false, false));
  // The wait counts from the last frame at t1, not from the request at t1 + 2ms, and the ordinary
  // request replaces the longer meter wait.
  EXPECT_EQ(pacer.plan_wait(std::nullopt).until, t1 + FramePacer::kRepaintInterval);
  EXPECT_TRUE(pacer.should_draw(t1 + FramePacer::kRepaintInterval, false, false, false));
}

TEST(FramePacer, InputAndRequestedInstantsAreNeverHeldBack) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.should_draw(t0, false, true, false));
  EXPECT_TRUE(pacer.should_draw(t0 + 1ms, true, false, false));
  // A second pacer is needed because the input above left settling frames owed, which would draw
  // whatever the fourth argument did.
  FramePacer other;
  EXPECT_TRUE(other.should_draw(t0, false, true, false));
  EXPECT_TRUE(other.should_draw(t0 + 1ms, false, false, true));
}

TEST(FramePacer, WaitsUntilTheEarlierOfTheDeadlineAndThePendingRepaint) {
  FramePacer pacer;
  EXPECT_EQ(pacer.plan_wait(t0 + 150ms).until, t0 + 150ms);
  // This frame starts the interval, and the request 1 ms later is the one held back.
  pacer.should_draw(t0, false, true, false);
  pacer.should_draw(t0 + 1ms, false, true, false);
  EXPECT_EQ(pacer.plan_wait(t0 + 150ms).until, t0 + FramePacer::kRepaintInterval);
  EXPECT_EQ(pacer.plan_wait(t0 + 10ms).until, t0 + 10ms);
}

// Iconified just after input, with a repaint waiting: the loop sleeps, never polls.
TEST(FramePacer, StandingDownDropsTheSettlingAndTheWaitingRepaint) {
  FramePacer settling;
  ASSERT_TRUE(settling.should_draw(t0, true, false, false));
  ASSERT_EQ(settling.plan_wait(std::nullopt).kind, Kind::Poll);
  settling.stand_down();
  EXPECT_EQ(settling.plan_wait(std::nullopt).kind, Kind::Forever);
  // Standing down drops owed frames but not the caller's own deadline.
  EXPECT_EQ(settling.plan_wait(t0 + 1s).until, t0 + 1s);

  FramePacer waiting;
  ASSERT_TRUE(waiting.should_draw(t0, false, true, false));
  ASSERT_FALSE(waiting.should_draw(t0 + 1ms, false, true, false));
  waiting.stand_down();
  EXPECT_EQ(waiting.plan_wait(std::nullopt).kind, Kind::Forever);
  // An hour is far past any interval, so a repaint that was only postponed would show up here.
  EXPECT_FALSE(waiting.should_draw(t0 + 1h, false, false, false));
}

}  // namespace
}  // namespace ondalink
