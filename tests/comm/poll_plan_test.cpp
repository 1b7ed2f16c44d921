/*
 * Drives a PollPlan through simulated time and checks which polls it hands out, when, and in what
 * order. No clock is read: a test takes the wake-up time from next_poll_time, passes that same
 * time to take_due and records the result as a Wake. Both calls take the transmitting flag, and a
 * plan keeps its state between calls, so a test can receive up to one moment and transmit from
 * there. Most expectations are exact times after t0, and plans built from a default LinkTiming
 * rely on its intervals: 40 ms meter, 80 ms status, 150 ms rotation and 200 ms tuning.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "comm/poll_plan.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using civ::Poll;
using Time = PollPlan::Time;

// A fixed start instead of a clock reading, so that all times below are exact and repeatable.
const Time t0 = Time{} + 1h;

struct Wake {
  std::chrono::milliseconds at;  // after t0
  std::vector<Poll> polls;
  // Compares the polls in order too, so two wakes with the same polls in a different order are
  // unequal.
  bool operator==(const Wake&) const = default;
};

// Lets a failed assertion print a wake readably; polls appear as their numeric enum values.
std::ostream& operator<<(std::ostream& out, const Wake& wake) {
  out << wake.at.count() << " ms:";
  for (const Poll poll : wake.polls) out << ' ' << static_cast<int>(poll);
  return out;
}

// Wakes exactly when the plan asks, up to `until`, and takes what is due each time.
std::vector<Wake> follow(PollPlan& plan, Time until, bool transmitting) {
  std::vector<Wake> wakes;
  // A wake exactly at `until` is included. The plan is left advanced, so a later call on it
  // continues after the last wake taken, which is why some tests call this and drop the result.
  for (Time now = plan.next_poll_time(transmitting); now <= until; now = plan.next_poll_time(transmitting)) {
    const DuePolls due = plan.take_due(now, transmitting);
    // Recorded before the check for emptiness, so that a wake with no polls reaches the
    // assertions.
    wakes.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(now - t0), {due.begin(), due.end()}});
    if (due.empty()) break;  // a wake-up for nothing: the assertions below say so
  }
  return wakes;
}

// The times (after t0) at which `poll` went out.
std::vector<std::chrono::milliseconds> times_of(const std::vector<Wake>& wakes, Poll poll) {
  std::vector<std::chrono::milliseconds> times;
  for (const Wake& wake : wakes) {
    if (std::find(wake.polls.begin(), wake.polls.end(), poll) != wake.polls.end()) times.push_back(wake.at);
  }
  return times;
}

// The first time must equal the interval itself, so the pace is counted from t0. A failed ASSERT
// here leaves only this helper, and the calling test goes on.
void expect_paced(const std::vector<std::chrono::milliseconds>& times, std::chrono::milliseconds interval) {
  ASSERT_FALSE(times.empty());
  EXPECT_EQ(times.front(), interval);
  for (std::size_t i = 1; i < times.size(); ++i) EXPECT_EQ(times[i] - times[i - 1], interval) << "at " << i;
}

bool in_rotation(Poll poll) {
  return std::find(kReceiveRotation.begin(), kReceiveRotation.end(), poll) != kReceiveRotation.end();
}

TEST(PollPlan, WhileReceivingEachPollKeepsItsPaceAndTheWriteItsOrder) {
  PollPlan plan(LinkTiming{}, t0);
  // Long enough for two full rounds of the rotation: slot i goes out at 150 ms * (i + 1), so the
  // last falls exactly on the limit.
  const auto wakes = follow(plan, t0 + 150ms * static_cast<int>(2 * kReceiveRotation.size()), false);

  // The 150 ms and 160 ms wakes stay separate because 10 ms is more than the plan gathers into one
  // write.
  const std::vector<Wake> first = {
      {40ms, {Poll::SMeter}},
      {80ms, {Poll::SMeter, Poll::TransmitStatus}},
      {120ms, {Poll::SMeter}},
      {150ms, {kReceiveRotation[0]}},
      {160ms, {Poll::SMeter, Poll::TransmitStatus}},
      {200ms, {Poll::SMeter, Poll::Frequency, Poll::ModeFilter}},
  };
  // Must stop the test here, since the slice on the next line would run past the end of a shorter
  // list.
  ASSERT_GT(wakes.size(), first.size());
  EXPECT_EQ(std::vector<Wake>(wakes.begin(), wakes.begin() + static_cast<std::ptrdiff_t>(first.size())), first);
  // Where every plan falls due at once, one write carries them in this order.
  const auto all_due = std::find_if(wakes.begin(), wakes.end(), [](const Wake& w) { return w.at == 1200ms; });
  ASSERT_NE(all_due, wakes.end());
  // 1200 ms is the 30th meter, 15th status, 6th tuning and 8th rotation time, hence rotation index
  // 7.
  EXPECT_EQ(all_due->polls, (std::vector<Poll>{Poll::SMeter, Poll::TransmitStatus, Poll::Frequency, Poll::ModeFilter,
                                               kReceiveRotation[7]}));

  for (const Wake& wake : wakes) EXPECT_FALSE(wake.polls.empty()) << "woken for nothing at " << wake;
  expect_paced(times_of(wakes, Poll::SMeter), 40ms);
  expect_paced(times_of(wakes, Poll::TransmitStatus), 80ms);
  expect_paced(times_of(wakes, Poll::Frequency), 200ms);
  // Frequency and mode/filter are read as a pair on the one tuning interval.
  EXPECT_EQ(times_of(wakes, Poll::ModeFilter), times_of(wakes, Poll::Frequency));
  std::vector<Poll> rotation;
  std::vector<std::chrono::milliseconds> rotation_times;
  for (const Wake& wake : wakes) {
    for (const Poll poll : wake.polls) {
      EXPECT_NE(poll, Poll::PowerMeter);
      EXPECT_NE(poll, Poll::Vfo) << "a bare 07 throws the radio out of memory mode";
      if (in_rotation(poll)) {
        rotation.push_back(poll);
        rotation_times.push_back(wake.at);
      }
    }
  }
  expect_paced(rotation_times, 150ms);
  // A fatal check, as a wrong count would make the slot comparisons below misleading.
  ASSERT_EQ(rotation.size(), 2 * kReceiveRotation.size());
  for (std::size_t i = 0; i < rotation.size(); ++i) {
    EXPECT_EQ(rotation[i], kReceiveRotation[i % kReceiveRotation.size()]) << "slot " << i;
  }
}

TEST(PollPlan, WhileTransmittingOnlyMetersAndStatusThenTheReceiveReadsResumeWhereTheyStopped) {
  PollPlan plan(LinkTiming{}, t0);
  const auto before = follow(plan, t0 + 500ms, false);  // three rotation reads
  // Rotation reads fall at 150, 300 and 450 ms, so index 3 is the next one when transmission
  // starts.
  ASSERT_EQ(times_of(before, kReceiveRotation[2]), std::vector{450ms});

  const auto transmitting = follow(plan, t0 + 1500ms, true);
  std::vector<Poll> meters;
  for (const Wake& wake : transmitting) {
    // Overdue rotation and tuning reads neither go out nor wake the worker.
    EXPECT_EQ(wake.at % 40ms, 0ms) << wake;
    for (const Poll poll : wake.polls) {
      // The receive meter is excluded as well: while transmitting, its turns go to the entries of
      // kTransmitMeterRotation.
      EXPECT_FALSE(in_rotation(poll) || poll == Poll::SMeter || poll == Poll::Frequency || poll == Poll::ModeFilter)
          << wake;
      if (poll != Poll::TransmitStatus) meters.push_back(poll);
    }
  }
  // Multiples of 80 ms after 500 and up to 1500 ms run from 560 to 1440, which makes 12. For the
  // meters, multiples of 40 ms run from 520 to 1480, which makes 25, so keying does not restart
  // either pace.
  EXPECT_EQ(times_of(transmitting, Poll::TransmitStatus).size(), 12u);
  ASSERT_EQ(meters.size(), 25u);
  for (std::size_t i = 0; i < meters.size(); ++i) {
    EXPECT_EQ(meters[i], kTransmitMeterRotation[i % kTransmitMeterRotation.size()]) << i;
  }

  // Back in receive, the overdue reads go out at the first wake-up.
  const DuePolls after = plan.take_due(t0 + 1500ms, false);
  EXPECT_TRUE(after.contains(Poll::Frequency));
  EXPECT_TRUE(after.contains(Poll::ModeFilter));
  // The rotation read due at 600 ms was held back, not skipped: it is still index 3, although
  // several more slots have passed by 1500 ms.
  EXPECT_TRUE(after.contains(kReceiveRotation[3]));
}

TEST(PollPlan, SlowMetersGoWithTheRotationWhileTheOtherPollsKeepTheirPace) {
  PollPlan plan(LinkTiming{}, t0);
  // While receiving, slow meters give up their 40 ms pace and are read whenever a rotation read
  // goes out.
  plan.set_slow_meters(true, t0, false);
  const auto wakes = follow(plan, t0 + 3000ms, false);

  const auto rotation_times = [&] {
    std::vector<std::chrono::milliseconds> times;
    for (const Wake& wake : wakes) {
      if (std::any_of(wake.polls.begin(), wake.polls.end(), in_rotation)) times.push_back(wake.at);
    }
    return times;
  }();
  EXPECT_EQ(times_of(wakes, Poll::SMeter), rotation_times) << "each meter read shares the rotation's write";
  expect_paced(times_of(wakes, Poll::SMeter), 150ms);
  expect_paced(times_of(wakes, Poll::TransmitStatus), 80ms);
  expect_paced(times_of(wakes, Poll::Frequency), 200ms);
  for (const Wake& wake : wakes) EXPECT_FALSE(wake.polls.empty()) << "woken for nothing at " << wake;
}

TEST(PollPlan, MetersWantedAgainAreDueAtOnceThenKeepTheirOwnPace) {
  // Asked between two slow reads, and just after one.
  for (const auto asked : {1000ms, 1051ms}) {
    SCOPED_TRACE(testing::Message() << "asked at " << asked.count() << " ms");
    PollPlan plan(LinkTiming{}, t0);
    plan.set_slow_meters(true, t0, false);
    // Stops 1 ms before the request. For 1051 that still takes the read at 1050, so the meter has
    // only just been read when it is wanted again.
    follow(plan, t0 + asked - 1ms, false);

    plan.set_slow_meters(false, t0 + asked, false);
    EXPECT_EQ(plan.next_poll_time(false), t0 + asked);
    EXPECT_TRUE(plan.take_due(t0 + asked, false).contains(Poll::SMeter));
    const auto after = follow(plan, t0 + asked + 400ms, false);
    const auto meters = times_of(after, Poll::SMeter);
    ASSERT_EQ(meters.size(), 10u);
    // The pace restarts from the request and not from t0: asked at 1051 ms, the next read is at
    // 1091, not at 1080.
    for (std::size_t i = 0; i < meters.size(); ++i) EXPECT_EQ(meters[i], asked + 40ms * static_cast<int>(i + 1));
  }
}

TEST(PollPlan, WhileTransmittingTheMetersKeepTheirPaceWhateverIsAsked) {
  struct Asked {
    std::chrono::milliseconds at;  // after t0, keyed at 500 ms
    bool slow;
  };
  struct Case {
    const char* name;
    std::vector<Asked> asked;
  };
  const Case cases[] = {
      {"slow asked at the keying", {{500ms, true}}},
      {"slow asked while transmitting", {{760ms, true}}},
      {"slow, then fast again, while transmitting", {{500ms, true}, {900ms, false}}},
  };
  // The reference run, never asked for slow meters. The other plans must match it wake for wake
  // over the transmission.
  PollPlan usual(LinkTiming{}, t0);
  follow(usual, t0 + 500ms, false);
  const auto expected = follow(usual, t0 + 1500ms, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PollPlan plan(LinkTiming{}, t0);
    follow(plan, t0 + 500ms, false);
    std::vector<Wake> wakes;
    for (const Asked& asked : c.asked) {
      // Takes what is due up to the request first, so that the request lands at its own moment.
      // For one at 500 ms this adds nothing, as the first transmit wake is at 520.
      const auto before = follow(plan, t0 + asked.at, true);
      wakes.insert(wakes.end(), before.begin(), before.end());
      // With transmitting true the request must not move a wake. In receive, asking for fast
      // meters at 900 ms would make one due at once; here the next stays at 920.
      plan.set_slow_meters(asked.slow, t0 + asked.at, true);
    }
    const auto rest = follow(plan, t0 + 1500ms, true);
    wakes.insert(wakes.end(), rest.begin(), rest.end());
    EXPECT_EQ(wakes, expected);
  }

  // Keyed while the meter was slow: the status keeps its times, and the
  // transmitter's meters come at their own pace from the first.
  PollPlan plan(LinkTiming{}, t0);
  plan.set_slow_meters(true, t0, false);
  follow(plan, t0 + 500ms, false);
  const auto wakes = follow(plan, t0 + 1500ms, true);
  EXPECT_EQ(times_of(wakes, Poll::TransmitStatus), times_of(expected, Poll::TransmitStatus));
  std::vector<std::chrono::milliseconds> meter_times;
  for (const Wake& wake : wakes) {
    if (std::any_of(wake.polls.begin(), wake.polls.end(), [](Poll p) { return p != Poll::TransmitStatus; })) {
      meter_times.push_back(wake.at);
    }
  }
  ASSERT_FALSE(meter_times.empty());
  // The last slow read was at 450 ms, off the 40 ms grid, so the first transmit meter is only
  // bounded: no later than one interval after keying at 500 ms.
  EXPECT_LE(meter_times.front(), 540ms);
  for (std::size_t i = 1; i < meter_times.size(); ++i) EXPECT_EQ(meter_times[i] - meter_times[i - 1], 40ms) << i;
}

TEST(PollPlan, APollDueWithinTheGatheringWaitsForTheNextAndBothGoInOneWrite) {
  struct Case {
    std::chrono::milliseconds status_after_meter;
    std::chrono::milliseconds wake;  // after t0
    std::vector<Poll> first_write;
  };
  // The meter is due at 40 ms in all cases and the status a little later. The limit is inclusive:
  // a gap of exactly kPollGathering delays the write to the status's time, while 1 ms more lets
  // the meter go alone at 40 ms.
  const Case cases[] = {
      {0ms, 40ms, {Poll::SMeter, Poll::TransmitStatus}},
      {1ms, 41ms, {Poll::SMeter, Poll::TransmitStatus}},
      {kPollGathering, 40ms + kPollGathering, {Poll::SMeter, Poll::TransmitStatus}},
      {kPollGathering + 1ms, 40ms, {Poll::SMeter}},
  };
  for (const bool transmitting : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.status_after_meter.count() << " ms apart, transmitting " << transmitting);
      LinkTiming timing;
      timing.meter_interval = 40ms;
      timing.status_interval = 40ms + c.status_after_meter;
      // An hour keeps the rotation and tuning reads out of these writes.
      timing.rotation_interval = timing.tuning_interval = 1h;
      PollPlan plan(timing, t0);
      const Time wake = plan.next_poll_time(transmitting);
      EXPECT_EQ(wake - t0, c.wake);
      std::vector<Poll> expected = c.first_write;
      // The meter comes first in the write, so only that entry differs while transmitting.
      if (transmitting) expected.front() = kTransmitMeterRotation[0];
      const DuePolls due = plan.take_due(wake, transmitting);
      EXPECT_EQ((std::vector<Poll>{due.begin(), due.end()}), expected);
    }
  }
}

TEST(PollPlan, ATuningReadAskedNowIsDueAtOnceAndPacesTheNextFromThere) {
  LinkTiming timing;
  timing.meter_interval = timing.status_interval = timing.rotation_interval = 1h;
  PollPlan plan(timing, t0);
  EXPECT_EQ(plan.next_poll_time(false), t0 + 200ms);
  // Taking before anything is due returns nothing, and the request that follows still works as
  // usual.
  EXPECT_TRUE(plan.take_due(t0 + 50ms, false).empty());

  plan.ask_tuning_now(t0 + 50ms);
  EXPECT_EQ(plan.next_poll_time(false), t0 + 50ms);
  const DuePolls due = plan.take_due(t0 + 50ms, false);
  EXPECT_EQ((std::vector<Poll>{due.begin(), due.end()}), (std::vector<Poll>{Poll::Frequency, Poll::ModeFilter}));
  // The next read is 200 ms after the one taken at 50 ms; the earlier due time of 200 ms is
  // dropped, so no extra read follows.
  EXPECT_EQ(plan.next_poll_time(false), t0 + 250ms);
}

}  // namespace
}  // namespace ondalink
