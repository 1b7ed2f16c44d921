#pragma once

#include "base/channel.hpp"
#include "base/stop_flag.hpp"
#include "comm/radio_link.hpp"

namespace ondalink {

// A link whose far end is a pair of channel ends held elsewhere: a worker thread,
// a recorded session, a test. Stopping raises the stop flag and lets go of both
// ends, which tells the far end at once.
class ChannelLink : public RadioLink {
 public:
  ChannelLink(Sender<RadioCommand> commands, Receiver<RadioEvent> events, StopFlag stop = make_stop_flag());
  ~ChannelLink() override;

  void send(RadioCommand command) override;
  Sender<RadioCommand> sender() const override { return commands_; }
  std::optional<RadioEvent> next_event() override;
  bool ended() const override { return events_.closed(); }
  void stop() override;
  bool finished() const override { return true; }

 private:
  Sender<RadioCommand> commands_;
  Receiver<RadioEvent> events_;
  StopFlag stop_;
};

}  // namespace ondalink
