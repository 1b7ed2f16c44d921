/*
 * Gives tests a whole link to drive: a simulated radio, the worker that talks to it, and the
 * channels and transmit state that a window would hold. Commands go in through send, key and
 * unkey, cross the terminal as frames and show up in frames(), while events come back through a
 * channel that the test's thread drains. The radio must be started first, as the worker opens its
 * device path. Waiting is done by polling, with a time limit.
 */
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "comm/civ_codec.hpp"
#include "comm/open_link.hpp"
#include "sim_server.hpp"
#include "support/polling.hpp"

namespace ondalink::test_support {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// As the window keys and unkeys: recorded in the transmit state, then sent.
inline void ask_ptt(TransmitState& transmit, const Sender<RadioCommand>& commands, bool on) {
  if (on) {
    transmit.key(KeySource::Button);
  } else {
    transmit.unkey();
  }
  // Sent after the state is changed, so a worker that takes the command already finds the request
  // it belongs to.
  commands.send(cmd::SetPtt{on});
}

// A link worker on a real pseudo-terminal whose other end is the simulated radio.
class SimLink {
 public:
  explicit SimLink(const sim::SimServer::Options& options = {}, LinkTiming timing = {}) {
    std::string error;
    sim_ = sim::SimServer::start(options, error);
    if (!sim_) {
      // A constructor can't use GoogleTest's fatal assertions, so this records the failure and
      // returns, leaving no worker.
      ADD_FAILURE() << "no pseudo-terminal: " << error;
      return;
    }
    auto [command_tx, command_rx] = make_channel<RadioCommand>();
    auto [event_tx, event_rx] = make_channel<RadioEvent>();
    commands_ = std::move(command_tx);
    events_ = std::move(event_rx);
    OpenedLink link = open_link(sim_->device_path(), 115200, std::move(event_tx), std::move(command_rx),
                                [this] { ++repaints_; }, stop_, open_serial_port, timing, transmit_);
    EXPECT_TRUE(link.worker) << link.error;
    worker_ = std::move(link.worker);
  }
  ~SimLink() {
    // The flag goes up before the worker is destroyed, while the radio and the repaint counter it
    // was given still exist.
    stop_->store(true);
    worker_.reset();
  }

  sim::SimServer& radio() { return *sim_; }
  void send(RadioCommand command) { commands_.send(std::move(command)); }
  void key() { ask_ptt(*transmit_, commands_, true); }
  void unkey() { ask_ptt(*transmit_, commands_, false); }
  TransmitState& transmit() { return *transmit_; }
  void stop() { stop_->store(true); }
  bool worker_finished() const { return worker_ && worker_->finished(); }
  std::shared_ptr<const LineCounters> counters() const { return worker_->counters(); }
  int repaints() const { return repaints_.load(); }

  // The frames the radio has received so far.
  std::vector<Bytes> frames() const {
    std::vector<Bytes> out;
    for (auto& r : sim_->received()) out.push_back(r.frame);
    return out;
  }

  // Waits until the radio has received `frame`.
  bool wait_for_frame(const Bytes& frame, std::chrono::milliseconds timeout = 3s) {
    // Looks through everything received since the start, so a frame that came before the call
    // satisfies the wait at once.
    return test_support::poll_until(timeout, [&] {
      const auto all = frames();
      return std::find(all.begin(), all.end(), frame) != all.end();
    });
  }

  // Every event received so far.
  std::vector<RadioEvent> events() {
    while (auto e = events_.try_receive()) events_seen_.push_back(std::move(*e));
    return events_seen_;
  }

  // Waits for an event of this kind and returns the last one.
  template <class E>
  std::optional<E> wait_for_event(std::chrono::milliseconds timeout = 3s) {
    return test_support::poll_until(timeout, [&]() -> std::optional<E> {
      const auto all = events();
      // Searched from the newest back. An event from before the call counts too, so a test that
      // needs a fresh one must check its value.
      for (auto it = all.rbegin(); it != all.rend(); ++it) {
        if (const E* e = std::get_if<E>(&*it)) return *e;
      }
      return std::nullopt;
    });
  }

 private:
  std::unique_ptr<sim::SimServer> sim_;
  std::shared_ptr<TransmitState> transmit_ = std::make_shared<TransmitState>();
  StopFlag stop_ = make_stop_flag();
  Sender<RadioCommand> commands_;
  Receiver<RadioEvent> events_;
  std::vector<RadioEvent> events_seen_;
  // Atomic because the repaint callback may run on another thread than the test reading the count.
  std::atomic<int> repaints_{0};
  std::unique_ptr<LinkThread> worker_;
};

inline Bytes poll_bytes(civ::Poll poll) {
  const auto frame = civ::poll_frame(poll);
  return Bytes(frame.begin(), frame.end());
}

// Dereferences the result unchecked, so the command must be one that has a frame.
inline Bytes command_bytes(const RadioCommand& command, std::uint8_t last_filter = 1) {
  return *civ::command_frame(command, last_filter);
}

}  // namespace ondalink::test_support
