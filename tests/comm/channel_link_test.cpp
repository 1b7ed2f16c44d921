/*
 * Joins the interface's end of two channels, commands out and events in, and checks how the link
 * closes. Stopping from this side raises the shared flag and lets go of both channel ends, so the
 * far side sees a closed command channel and a failing send. When the far side leaves first, the
 * link counts as ended only after its remaining events are taken.
 */
#include <gtest/gtest.h>

#include "comm/channel_link.hpp"

namespace ondalink {
namespace {

TEST(ChannelLink, CarriesBothWaysUntilStoppedThenTellsTheFarEndAtOnce) {
  auto [command_tx, command_rx] = make_channel<RadioCommand>();
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  const StopFlag stop = make_stop_flag();
  ChannelLink link(std::move(command_tx), std::move(event_rx), stop);

  link.send(cmd::SetPtt{true});
  link.sender().send(cmd::SetPtt{false});  // from another thread, as a client's unkey
  EXPECT_EQ(command_rx.try_receive(), (RadioCommand{cmd::SetPtt{true}}));
  EXPECT_EQ(command_rx.try_receive(), (RadioCommand{cmd::SetPtt{false}}));
  event_tx.send(evt::Frequency{7'100'000});
  EXPECT_EQ(link.next_event(), (RadioEvent{evt::Frequency{7'100'000}}));
  EXPECT_FALSE(link.ended());

  link.stop();
  EXPECT_TRUE(stop->load());
  EXPECT_TRUE(command_rx.closed()) << "the far end must not wait for its next poll to see the end";
  EXPECT_FALSE(event_tx.send(evt::Frequency{7'200'000})) << "nobody takes events any more";
  // A command sent after the stop goes nowhere and is no error, so a caller need not check for the
  // end first.
  link.send(cmd::SetPtt{true});
  EXPECT_EQ(command_rx.try_receive(), std::nullopt);
}

TEST(ChannelLink, EndsOnceTheFarEndIsGoneAndItsEventsAreTaken) {
  auto [command_tx, command_rx] = make_channel<RadioCommand>();
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  ChannelLink link(std::move(command_tx), std::move(event_rx));
  // The event is queued before its sender goes, as a worker would report a failure and then
  // finish. Ending on the sender's departure alone would lose this text.
  event_tx.send(evt::LinkLost{"Liaison série perdue : EIO"});
  { Sender<RadioEvent> gone = std::move(event_tx); }
  EXPECT_FALSE(link.ended()) << "the last word is still to be read";
  EXPECT_TRUE(link.next_event().has_value());
  EXPECT_TRUE(link.ended());
}

}  // namespace
}  // namespace ondalink
