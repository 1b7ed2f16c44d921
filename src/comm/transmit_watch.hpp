#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>

#include "comm/transmit_guard.hpp"
#include "comm/transmit_state.hpp"
#include "radio/radio_command.hpp"
#include "radio/radio_event.hpp"

namespace ondalink {

// The link worker's following of the transmitter: its TransmitGuard, the shared
// TransmitState, which request the latest key or unkey frame carried out, and a
// transmitter left possibly on by a lost line. It writes nothing and tells the
// interface nothing: each call says what the worker must write or send, and the
// worker does it in the order the calls come. Every time is given by the caller.
class TransmitWatch {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  // What the guard asks of the link now. Anything but None means an unkey to write,
  // after `stopped` is sent when there is one.
  struct Cut {
    TransmitCut cut = TransmitCut::None;
    // The link cut the transmission by itself: the key is already released.
    std::optional<evt::TransmitStopped> stopped;
  };

  // `shared`: the state shared with the interface; one of its own when none is given.
  explicit TransmitWatch(std::shared_ptr<TransmitState> shared);

  // --- what the worker reads ---
  // The transmitter is believed keyed.
  bool transmitting() const { return guard_.transmitting(); }
  // An unkey was written that the radio has not confirmed yet.
  bool unkey_outstanding() const { return guard_.unkey_outstanding(); }
  // The latest time due() must be asked again; none when nothing is pending.
  std::optional<Time> next_check() const { return guard_.next_check(); }
  // A key is recorded: a key frame may go out, or go again after a lost answer.
  bool key_in_effect() const { return transmit_->key_frame_request().has_value(); }
  // On the stop, with every key given up: the outstanding unkey is to be written again.
  bool closing_unkey_due(Time now) const { return guard_.due(now, false) == TransmitCut::RepeatUnkey; }

  // --- what went out on the line ---
  // Any command frame, just written at `written` (or not written: it has no frame).
  // True when a status read must follow it at once: after a frame one byte away
  // from a key, or after an unkey to a radio that says nothing (`radio_speaks` false).
  bool frame_written(const RadioCommand& command, Time written, bool radio_speaks);
  void status_read_written(Time now) { guard_.status_read_written(now); }

  // --- what came in ---
  // A transmit status from the radio, matched to the oldest status read still
  // unanswered; true when that read was written after our latest key or unkey
  // frame. Only then is the reading taken (take_reading()).
  bool reading_fresh(bool transmitting, Time now) { return guard_.take_reading(transmitting, now, transmit_->keyed()); }
  void take_reading(bool transmitting);
  // The line is gone: a transmitter keyed, or not yet confirmed unkeyed, stays
  // reported until a radio found again says it receives.
  void line_lost();

  // --- what the link does of itself ---
  // The cut due now; a time-out or an unexplained transmission releases the key here.
  Cut due(Time now);
  // Tells the shared state what the guard believes; true when that changed what
  // is shown, and the window must be woken to show it.
  bool publish(Time now);

 private:
  static constexpr std::uint64_t kNoRequest = ~std::uint64_t{0};

  std::shared_ptr<TransmitState> transmit_;
  TransmitGuard guard_;
  std::uint64_t frame_request_ = kNoRequest;  // the transmit request our latest key or unkey frame carried out
  bool lost_while_transmitting_ = false;
};

}  // namespace ondalink
