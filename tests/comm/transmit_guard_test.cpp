/*
 * Drives TransmitGuard and TransmitState with made-up times and readings, so minutes of radio
 * traffic run without waiting and without a port. The guard is told of each key, unkey, status
 * read and tuner frame as it is written, and of each reading as it arrives; due then says whether
 * the transmission must be cut and why. A reading counts only if it answers a read written after
 * the latest key or unkey, so the order of these calls is what the tests vary. TransmitState
 * follows the same rule by request number instead of time.
 */
#include <gtest/gtest.h>

#include "comm/transmit_guard.hpp"
#include "comm/transmit_state.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Time = TransmitGuard::Time;

// An hour past the clock's zero, so tests can step a little before t0 and still differ from a
// default Time.
const Time t0 = Time{} + 1h;

TEST(TransmitGuard, OnlyReadingsAskedAfterOurLatestKeyOrUnkeyCount) {
  TransmitGuard guard;
  guard.status_read_written(t0);
  guard.key_written(t0 + 5ms);
  // The answer to the read written before the key says "receive": it says nothing of now.
  EXPECT_FALSE(guard.take_reading(false, t0 + 10ms, true));
  EXPECT_TRUE(guard.transmitting());
  guard.status_read_written(t0 + 80ms);
  EXPECT_TRUE(guard.take_reading(true, t0 + 85ms, true));
  // Unasked, or asked so long ago that its read is taken as lost: not fresh.
  EXPECT_FALSE(guard.take_reading(false, t0 + 90ms, true));
  guard.status_read_written(t0 + 100ms);
  // One millisecond past the limit for an answer. The reading is dropped, so the guard keeps the
  // earlier "transmitting".
  EXPECT_FALSE(guard.take_reading(false, t0 + 100ms + kStatusAnswerLate + 1ms, true));
  EXPECT_TRUE(guard.transmitting());
}

TEST(TransmitGuard, AnUnkeyIsWrittenAgainUntilTheRadioSaysItReceivesAndNeverGivenUp) {
  TransmitGuard guard;
  guard.key_written(t0);
  guard.unkey_written(t0 + 1s);
  Time now = t0 + 1s;
  int repeats = 0;
  // The radio hears nothing for a minute: fast repeats for five seconds, then one a second.
  for (; now < t0 + 61s; now += 10ms) {
    if (guard.due(now, false) != TransmitCut::RepeatUnkey) continue;
    ++repeats;
    guard.unkey_written(now);
    // Each repeat is followed by a read that gets no answer. Reads alone must not stop the
    // repeats, and the last one is what the reading after the loop answers.
    guard.status_read_written(now + 1ms);
  }
  // Five seconds at ten a second give 50 and the remaining 55 seconds give 55, so about 105. The
  // margin of 3 allows for the 10 ms steps and the change of pace.
  EXPECT_NEAR(repeats, 50 + 55, 3);
  EXPECT_TRUE(guard.unkey_unconfirmed(now));
  ASSERT_TRUE(guard.next_check());
  EXPECT_LE(*guard.next_check(), now + kUnkeyRepeatFast);
  // A reading that answers a read written after the last unkey says "receive": done.
  EXPECT_TRUE(guard.take_reading(false, now, false));
  EXPECT_FALSE(guard.unkey_outstanding());
  EXPECT_FALSE(guard.transmitting());
  EXPECT_EQ(guard.due(now + 10s, false), TransmitCut::None);
}

TEST(TransmitGuard, ARadioTransmittingAgainJustAfterAConfirmedUnkeyIsUnkeyedOnceMore) {
  TransmitGuard guard;
  guard.key_written(t0);
  guard.unkey_written(t0 + 1s);
  guard.status_read_written(t0 + 1s + 20ms);
  ASSERT_TRUE(guard.take_reading(false, t0 + 1s + 25ms, false));
  guard.status_read_written(t0 + 1s + 100ms);
  ASSERT_TRUE(guard.take_reading(true, t0 + 1s + 105ms, false));
  // The radio said "receive" at 25 ms and "transmit" at 105 ms, only 80 ms later, so the unkey is
  // repeated although it had been confirmed.
  EXPECT_EQ(guard.due(t0 + 1s + 105ms, false), TransmitCut::RepeatUnkey);
  guard.unkey_written(t0 + 1s + 110ms);
  guard.status_read_written(t0 + 1s + 130ms);
  ASSERT_TRUE(guard.take_reading(false, t0 + 1s + 135ms, false));
  // Past that, a transmission is the microphone's: left alone but for the time-out.
  guard.status_read_written(t0 + 1s + 300ms);
  ASSERT_TRUE(guard.take_reading(true, t0 + 1s + 305ms, false));
  EXPECT_EQ(guard.due(t0 + 1s + 305ms, false), TransmitCut::None);
  EXPECT_TRUE(guard.unexplained(false));
}

TEST(TransmitGuard, TheTimeOutCountsFromTheFirstSignOfTransmission) {
  struct Case {
    const char* what;
    std::chrono::seconds limit;
    bool keyed_by_us;
    std::chrono::seconds after;
    TransmitCut expected;
  };
  const Case cases[] = {
      {"our key, one second short", 180s, true, 179s, TransmitCut::None},
      {"our key, at the limit", 180s, true, 180s, TransmitCut::Timeout},
      {"the microphone, at the limit", 180s, false, 180s, TransmitCut::Timeout},
      {"turned off", 0s, true, 3600s, TransmitCut::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TransmitGuard guard;
    guard.set_timeout(c.limit);
    if (c.keyed_by_us) {
      guard.key_written(t0);
    } else {
      // The read is written before t0 so that its answer, the first sign of transmission, lands
      // exactly on t0. Both kinds of case then count from the same moment.
      guard.status_read_written(t0 - 5ms);
      ASSERT_TRUE(guard.take_reading(true, t0, false));
    }
    // Readings every 80 ms all along, one of them garbled into "receive".
    Time now = t0;
    // Stops short of the moment under test, so that due is asked there with recent readings behind
    // it.
    for (int i = 1; now + 80ms < t0 + c.after; ++i) {
      now = t0 + i * 80ms;
      guard.status_read_written(now - 2ms);
      // Reading 1000 comes 80 s in and says "receive". If it restarted the count, only 100 s would
      // have passed at the 180 s mark and the time-out would not be due.
      guard.take_reading(i != 1000, now, c.keyed_by_us);
    }
    EXPECT_EQ(guard.due(t0 + c.after, c.keyed_by_us), c.expected);
  }
}

TEST(TransmitGuard, ATransmissionRightAfterATunerFrameWithNoKeyIsAGarbledKey) {
  {
    SCOPED_TRACE("within the window, no key: cut");
    TransmitGuard guard;
    guard.control_frame_written(t0);
    guard.status_read_written(t0 + 20ms);
    ASSERT_TRUE(guard.take_reading(true, t0 + 25ms, false));
    EXPECT_EQ(guard.due(t0 + 25ms, false), TransmitCut::Unexpected);
  }
  {
    SCOPED_TRACE("later: the microphone");
    TransmitGuard guard;
    guard.control_frame_written(t0);
    guard.status_read_written(t0 + kGarbledKeyWindow + 50ms);
    ASSERT_TRUE(guard.take_reading(true, t0 + kGarbledKeyWindow + 55ms, false));
    // Outside the window the same reading cuts nothing, but it is still reported as unexplained.
    EXPECT_EQ(guard.due(t0 + kGarbledKeyWindow + 55ms, false), TransmitCut::None);
    EXPECT_TRUE(guard.unexplained(false));
  }
  {
    SCOPED_TRACE("a key of ours explains it");
    TransmitGuard guard;
    guard.key_written(t0 - 10ms);
    guard.control_frame_written(t0);
    guard.status_read_written(t0 + 20ms);
    // Same times as the first case. What differs is the key written before the tuner frame and the
    // last argument, which says that we are keyed.
    ASSERT_TRUE(guard.take_reading(true, t0 + 25ms, true));
    EXPECT_EQ(guard.due(t0 + 25ms, true), TransmitCut::None);
  }
}

TEST(TransmitState, AKeyOrUnkeyShowsAtOnceAndOnlyReadingsForTheLatestRequestChangeIt) {
  TransmitState state;
  state.key(KeySource::Button);
  // Readings are tagged with this number, which lets the state tell an answer about this key from
  // one about an earlier request.
  const auto key_request = state.key_frame_request();
  ASSERT_TRUE(key_request);
  EXPECT_TRUE(state.view().transmitting);
  state.take_reading(false, *key_request - 1);  // a reading for the request before
  EXPECT_TRUE(state.view().transmitting);
  state.take_reading(false, *key_request);  // the radio refused the key
  EXPECT_FALSE(state.view().transmitting);
  // A refused key changes what is shown as transmitting, but the request to key stands until
  // unkey.
  EXPECT_TRUE(state.view().keyed);
  state.unkey();
  EXPECT_FALSE(state.key_frame_request()) << "a key still queued is not written after an unkey";
  // The reading carries the number of the key, which the unkey has since replaced, so it must not
  // bring the transmission back.
  state.take_reading(true, *key_request);
  EXPECT_FALSE(state.view().transmitting);
  state.publish_link_view(true, false);
  EXPECT_TRUE(state.view().transmitting) << "an unkey not confirmed may have left it on";
}

}  // namespace
}  // namespace ondalink
