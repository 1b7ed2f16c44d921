#include "comm/channel_link.hpp"

#include <utility>

namespace ondalink {

ChannelLink::ChannelLink(Sender<RadioCommand> commands, Receiver<RadioEvent> events, StopFlag stop)
    : commands_(std::move(commands)), events_(std::move(events)), stop_(std::move(stop)) {}

ChannelLink::~ChannelLink() { stop(); }

void ChannelLink::send(RadioCommand command) { commands_.send(std::move(command)); }

std::optional<RadioEvent> ChannelLink::next_event() { return events_.try_receive(); }

void ChannelLink::stop() {
  stop_->store(true);
  // The far end sees its commands' channel close and looks at the flag at once.
  commands_ = Sender<RadioCommand>();
  events_ = Receiver<RadioEvent>();
}

}  // namespace ondalink
