#include "main/frame_pacer.hpp"

#include <gtest/gtest.h>

namespace ondalink {
namespace {

using namespace std::chrono_literals;

TEST(FramePacer, IdleLoopWaitsForeverAndDrawsNothingOnSpuriousWakeUps) {
  FramePacer pacer;
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, FramePacer::WaitKind::Forever);
  EXPECT_FALSE(pacer.should_draw(false, false, false));
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, FramePacer::WaitKind::Forever);
}

TEST(FramePacer, InputDrawsThenSettlesForTwoPolledFramesThenWaitsAgain) {
  FramePacer pacer;
  ASSERT_TRUE(pacer.should_draw(true, false, false));
  for (int i = 0; i < FramePacer::kSettleFrames; ++i) {
    EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, FramePacer::WaitKind::Poll) << i;
    EXPECT_TRUE(pacer.should_draw(false, false, false)) << i;
  }
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, FramePacer::WaitKind::Forever);
  EXPECT_FALSE(pacer.should_draw(false, false, false));
}

TEST(FramePacer, RepaintRequestsAndDueDeadlinesDrawOneFrameEach) {
  FramePacer pacer;
  EXPECT_TRUE(pacer.should_draw(false, true, false));
  EXPECT_EQ(pacer.plan_wait(std::nullopt).kind, FramePacer::WaitKind::Forever);
  EXPECT_TRUE(pacer.should_draw(false, false, true));
  EXPECT_FALSE(pacer.should_draw(false, false, false));
}

TEST(FramePacer, WaitsUntilTheRequestedInstant) {
  FramePacer pacer;
  const SteadyTime when = SteadyTime{} + 150ms;
  const auto plan = pacer.plan_wait(when);
  EXPECT_EQ(plan.kind, FramePacer::WaitKind::Until);
  EXPECT_EQ(plan.until, when);
}

}  // namespace
}  // namespace ondalink
