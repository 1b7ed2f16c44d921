/*
 * Builds a RadioLink over a serial port. Two channels join the interface to the worker thread:
 * commands go one way and events the other, each side holding one end of both. A stop flag made
 * here is handed to both sides as well. SerialLink keeps the interface's ends and owns the thread,
 * so dropping the link also ends the worker.
 */
#include "comm/serial_link.hpp"

#include <utility>

#include "comm/channel_link.hpp"

namespace ondalink {

namespace {

// The channel ends of a link worker, and its thread.
class SerialLink final : public ChannelLink {
 public:
  SerialLink(Sender<RadioCommand> commands, Receiver<RadioEvent> events, StopFlag stop,
             std::unique_ptr<LinkThread> thread)
      : ChannelLink(std::move(commands), std::move(events), std::move(stop)), thread_(std::move(thread)) {}
  // The worker is told to stop before its thread is waited for.
  ~SerialLink() override { stop(); }

  // Answered by the worker's thread object, as are the counters; the channels know nothing of
  // either.
  bool finished() const override { return thread_->finished(); }
  std::shared_ptr<const LineCounters> counters() const override { return thread_->counters(); }

 private:
  // Never null, since open_serial_link() builds the link only around a worker that started. It is
  // destroyed after the destructor's body has called stop(), and before the channel ends held by
  // the base class.
  std::unique_ptr<LinkThread> thread_;
};

}  // namespace

OpenedRadioLink open_serial_link(const std::string& port_name, std::uint32_t baud_rate, RepaintHandle repaint,
                                 const PortOpener& open_port, LinkTiming timing,
                                 std::shared_ptr<TransmitState> transmit) {
  auto [command_tx, command_rx] = make_channel<RadioCommand>();
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  const StopFlag stop = make_stop_flag();
  OpenedLink opened = open_link(port_name, baud_rate, std::move(event_tx), std::move(command_rx), std::move(repaint),
                                stop, open_port, timing, std::move(transmit));
  // The channel ends still held here are dropped on return, so a failed opening leaves nothing
  // behind but its error text.
  if (!opened.worker) return {nullptr, std::move(opened.error)};
  return {std::make_unique<SerialLink>(std::move(command_tx), std::move(event_rx), stop, std::move(opened.worker)), {}};
}

}  // namespace ondalink
