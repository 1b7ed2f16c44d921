#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/channel.hpp"
#include "app/app.hpp"
#include "comm/channel_link.hpp"
#include "support/manual_clock.hpp"
#include "support/scratch_directory.hpp"
#include "support/app_access.hpp"

namespace ondalink::test_support {

using PortList = std::optional<std::vector<SerialPortInfo>>;

// What an App needs in a test: a manual clock, no serial ports unless given, and
// a database file in a directory of its own.
class AppEnvironment {
 public:
  AppEnvironment() {
    auto scratch = ScratchDirectory::create();
    if (!scratch) ADD_FAILURE() << scratch.error().message;
    else directory_.emplace(std::move(*scratch));
  }

  AppServices services(PortList ports = std::vector<SerialPortInfo>{}) {
    AppServices services;
    services.clock = clock;
    services.repaint = repaint;
    services.list_ports = [ports] { return ports; };
    services.database = database();
    services.share_radio = false;  // the sharing tests turn it on, on a port of the system's choice
    return services;
  }

  std::filesystem::path database() const { return directory_ ? directory_->path() / "memories.db" : "memories.db"; }
  const std::filesystem::path& directory() const { return directory_->path(); }

  std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
  std::shared_ptr<RepaintScheduler> repaint = std::make_shared<RepaintScheduler>();

 private:
  std::optional<ScratchDirectory> directory_;
};

// The commands an App sends, taken as a link would take them.
class CommandTap {
 public:
  // Gives the App a command channel; `connected` decides whether it may send.
  void attach(App& app, bool connected = true) {
    auto [command_tx, command_rx] = make_channel<RadioCommand>();
    auto [event_tx, event_rx] = make_channel<RadioEvent>();
    app.take_link(std::make_unique<ChannelLink>(std::move(command_tx), std::move(event_rx)));
    commands_ = std::move(command_rx);
    events_ = std::move(event_tx);  // kept: a link whose events end is a lost one
    test_support::radio_of(app).connected = connected;
  }
  // Everything sent since the last call.
  std::vector<RadioCommand> sent() {
    std::vector<RadioCommand> out;
    while (auto command = commands_.try_receive()) out.push_back(std::move(*command));
    return out;
  }

 private:
  Receiver<RadioCommand> commands_;
  Sender<RadioEvent> events_;
};

// An App with both link channels attached as a connection would.
class AppWithLink {
 public:
  // `adjust` changes the App's services before it starts.
  explicit AppWithLink(const std::function<void(AppServices&)>& adjust = {}) : app_(adjusted(adjust)) {
    auto [command_tx, command_rx] = make_channel<RadioCommand>();
    auto [event_tx, event_rx] = make_channel<RadioEvent>();
    app_.take_link(std::make_unique<ChannelLink>(std::move(command_tx), std::move(event_rx), stop_));
    commands_ = std::move(command_rx);
    events_ = std::move(event_tx);
    test_support::radio_of(app_).connected = true;
  }

  App& app() { return app_; }
  ManualClock& clock() { return *environment_.clock; }
  RepaintScheduler& repaint() { return *environment_.repaint; }

  void radio_sends(RadioEvent event) { events_.send(std::move(event)); }
  // The worker ends without a word, as if it could not even report its failure.
  void worker_vanishes() { events_ = Sender<RadioEvent>(); }
  // The App has told its link to end.
  bool link_stopped() const { return stop_->load(); }

  // Everything the interface has sent to the link so far.
  std::vector<RadioCommand> sent() {
    std::vector<RadioCommand> out;
    while (auto command = commands_.try_receive()) out.push_back(std::move(*command));
    return out;
  }

 private:
  AppServices adjusted(const std::function<void(AppServices&)>& adjust) {
    AppServices services = environment_.services();
    if (adjust) adjust(services);
    return services;
  }

  AppEnvironment environment_;
  StopFlag stop_ = make_stop_flag();
  App app_;
  Receiver<RadioCommand> commands_;
  Sender<RadioEvent> events_;
};

}  // namespace ondalink::test_support
