#pragma once

#include <memory>
#include <vector>

#include "comm/channel.hpp"
#include "gui/app/state/app.hpp"
#include "support/manual_clock.hpp"

namespace ondalink::test_support {

// An App on a manual clock, with both link channels attached as a connection would.
class AppWithLink {
 public:
  AppWithLink()
      : clock_(std::make_shared<ManualClock>()),
        app_(AppServices{clock_, repaint_, [] { return std::vector<SerialPortInfo>{}; }}) {
    auto [command_tx, command_rx] = make_channel<RadioCommand>();
    auto [event_tx, event_rx] = make_channel<RadioEvent>();
    app_.command_tx = std::move(command_tx);
    app_.event_rx = std::move(event_rx);
    commands_ = std::move(command_rx);
    events_ = std::move(event_tx);
    app_.radio.connected = true;
  }

  App& app() { return app_; }
  ManualClock& clock() { return *clock_; }
  RepaintScheduler& repaint() { return *repaint_; }

  void radio_sends(RadioEvent event) { events_.send(std::move(event)); }

  // Everything the interface has sent to the link so far.
  std::vector<RadioCommand> sent() {
    std::vector<RadioCommand> out;
    while (auto command = commands_.try_receive()) out.push_back(std::move(*command));
    return out;
  }

 private:
  std::shared_ptr<ManualClock> clock_;
  std::shared_ptr<RepaintScheduler> repaint_ = std::make_shared<RepaintScheduler>();
  App app_;
  Receiver<RadioCommand> commands_;
  Sender<RadioEvent> events_;
};

}  // namespace ondalink::test_support
