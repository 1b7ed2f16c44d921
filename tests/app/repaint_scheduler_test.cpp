/*
 * Checks two ways to ask for a repaint: a handle that other threads may call, which wakes the
 * loop, and a deadline kept for later. A request stays pending until take_request(), and further
 * ones before that cause no new wake.
 */
#include "app/repaint_scheduler.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace ondalink {
namespace {

using namespace std::chrono_literals;

TEST(RepaintScheduler, RequestsFromOtherThreadsWakeTheLoopOnce) {
  auto scheduler = std::make_shared<RepaintScheduler>();
  std::atomic<int> wakes{0};
  scheduler->set_waker([&] { ++wakes; });
  RepaintHandle handle = scheduler->handle();
  std::thread worker([handle] {
    handle();
    handle();  // before the loop took the first: it is already awake, or will be
  });
  worker.join();
  EXPECT_EQ(wakes.load(), 1);
  EXPECT_TRUE(scheduler->take_request());
  EXPECT_FALSE(scheduler->take_request());
  handle();
  EXPECT_EQ(wakes.load(), 2) << "a request after the last was taken wakes the loop again";
}

TEST(RepaintScheduler, HandleOutlivesTheWindowWithoutWakingIt) {
  RepaintHandle handle;
  std::atomic<int> wakes{0};
  {
    auto scheduler = std::make_shared<RepaintScheduler>();
    scheduler->set_waker([&] { ++wakes; });
    handle = scheduler->handle();
    // The handle is called after both the waker and this owner of the scheduler are gone.
    scheduler->set_waker({});
  }
  handle();
  EXPECT_EQ(wakes.load(), 0);
}

TEST(RepaintScheduler, KeepsTheEarliestDeadlineUntilItIsServed) {
  RepaintScheduler scheduler;
  const SteadyTime t0{};
  scheduler.request_at(t0 + 300ms);
  scheduler.request_at(t0 + 150ms);
  scheduler.request_at(t0 + 200ms);
  EXPECT_EQ(scheduler.deadline(), t0 + 150ms);
  // At 100 ms the 150 ms deadline is still ahead and stays; at exactly 150 ms it counts as served.
  scheduler.clear_deadline_if_due(t0 + 100ms);
  EXPECT_EQ(scheduler.deadline(), t0 + 150ms);
  scheduler.clear_deadline_if_due(t0 + 150ms);
  EXPECT_FALSE(scheduler.deadline().has_value());
}

}  // namespace
}  // namespace ondalink
