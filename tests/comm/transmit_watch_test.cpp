#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "comm/transmit_watch.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Time = TransmitWatch::Time;

const Time t0 = Time{} + 1h;

// A receive reading answering a status read written at `asked`.
void hear_receive(TransmitWatch& watch, Time asked) {
  watch.status_read_written(asked);
  ASSERT_TRUE(watch.reading_fresh(false, asked + 5ms));
  watch.take_reading(false);
}

TEST(TransmitWatch, ALineLostWhileTheTransmitterMayBeOnIsReported) {
  struct Case {
    const char* what;
    std::function<void(TransmitState&, TransmitWatch&)> before;
    bool reported;
  };
  const Case cases[] = {
      {"receiving", [](TransmitState&, TransmitWatch&) {}, false},
      {"a key asked, its frame not written yet", [](TransmitState& s, TransmitWatch&) { s.key(KeySource::Space); },
       true},
      {"keyed",
       [](TransmitState& s, TransmitWatch& w) {
         s.key(KeySource::Space);
         w.frame_written(cmd::SetPtt{true}, t0, true);
       },
       true},
      {"an unkey written, not yet confirmed",
       [](TransmitState& s, TransmitWatch& w) {
         s.key(KeySource::Space);
         w.frame_written(cmd::SetPtt{true}, t0, true);
         s.unkey();
         w.frame_written(cmd::SetPtt{false}, t0 + 10ms, true);
       },
       true},
      {"an unkey the radio confirmed",
       [](TransmitState& s, TransmitWatch& w) {
         s.key(KeySource::Space);
         w.frame_written(cmd::SetPtt{true}, t0, true);
         s.unkey();
         w.frame_written(cmd::SetPtt{false}, t0 + 10ms, true);
         hear_receive(w, t0 + 20ms);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto state = std::make_shared<TransmitState>();
    TransmitWatch watch(state);
    c.before(*state, watch);
    watch.line_lost();
    // Well before an unconfirmed unkey would be reported of itself.
    watch.publish(t0 + 30ms);
    EXPECT_EQ(state->view().unconfirmed, c.reported);
  }
}

// The next link, on a radio found again, keeps the warning until the radio says it receives.
TEST(TransmitWatch, ATransmitterLeftOnByALostLineStaysReportedUntilAReceiveReading) {
  auto state = std::make_shared<TransmitState>();
  state->key(KeySource::Button);
  {
    TransmitWatch lost(state);
    lost.frame_written(cmd::SetPtt{true}, t0, true);
    lost.line_lost();
    EXPECT_TRUE(lost.publish(t0 + 10ms)) << "the window is woken to show it";
  }
  state->unkey();  // the operator let go while the line was gone
  TransmitWatch next(state);
  next.publish(t0 + 1s);
  EXPECT_TRUE(state->view().unconfirmed);
  EXPECT_TRUE(state->view().transmitting);
  next.status_read_written(t0 + 2s);
  ASSERT_TRUE(next.reading_fresh(true, t0 + 2s + 5ms));
  next.take_reading(true);
  next.publish(t0 + 2s + 5ms);
  EXPECT_TRUE(state->view().unconfirmed) << "a radio that still transmits says nothing reassuring";
  hear_receive(next, t0 + 3s);
  EXPECT_TRUE(next.publish(t0 + 3s + 5ms));
  EXPECT_FALSE(state->view().unconfirmed);
  EXPECT_FALSE(state->view().transmitting);
}

// A reading is believed for the request the latest key or unkey frame carried out.
TEST(TransmitWatch, AReadingAfterAnUnkeyWrittenBehindANewerKeySaysNothingOfThatKey) {
  auto state = std::make_shared<TransmitState>();
  TransmitWatch watch(state);
  state->key(KeySource::Button);
  watch.frame_written(cmd::SetPtt{true}, t0, true);
  hear_receive(watch, t0 + 20ms);
  EXPECT_FALSE(state->view().transmitting) << "the radio refused the key it answers for";

  state->key(KeySource::Button);
  watch.frame_written(cmd::SetPtt{true}, t0 + 100ms, true);
  state->unkey();
  state->key(KeySource::Space);  // keyed again before the unkey went out
  watch.frame_written(cmd::SetPtt{false}, t0 + 110ms, true);
  hear_receive(watch, t0 + 120ms);
  EXPECT_TRUE(state->view().transmitting) << "the newer key is still shown until its own frame is answered";
}

}  // namespace
}  // namespace ondalink
