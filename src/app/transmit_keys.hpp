#pragma once

#include <memory>

#include "app/key_events.hpp"
#include "comm/transmit_state.hpp"

namespace ondalink {

// The transmitter on the window's side: the keys and unkeys the operator and the
// clients ask for, recorded in the transmit state shared with the link's guard,
// and the Space bar as a push-to-talk key.
class TransmitKeys {
 public:
  // The record the link's guard acts on; every link is given this one.
  const std::shared_ptr<TransmitState>& shared() const { return state_; }
  bool keyed() const { return state_->keyed(); }
  // What the window shows, as of the last refresh().
  const TransmitView& view() const { return view_; }
  const TransmitView& refresh() {
    view_ = state_->view();
    return view_;
  }
  // Recorded before it is sent: a toggle or a client's read that follows at once sees it.
  void record(bool on, KeySource source);
  // Whether a press of the transmit button keys. What was asked, or what the radio
  // said after it, never a report on its way: a press meant to unkey must not key.
  // Anything that may be on air unkeys.
  bool button_keys() const;

  // What the Space bar asks of the transmitter.
  enum class Ask : std::uint8_t { Nothing, Key, Unkey, Toggle };
  struct SpaceContext {
    bool may_key = false;  // connected, the keyboard free, the pointer in a focused window
    bool tx_lock = false;  // Space toggles instead of holding
    bool shown_transmitting = false;
  };
  // One key event of the frame, in order; anything but Space asks nothing.
  Ask space_event(const KeyEvent& event, const SpaceContext& context);
  // After the frame's events. The window can lose the keyboard (or be hidden)
  // while Space holds the transmitter; its release would then never reach us.
  Ask window_focus(bool focused, const SpaceContext& context);

 private:
  bool on_air(const SpaceContext& context) const { return state_->keyed() || context.shown_transmitting; }

  std::shared_ptr<TransmitState> state_ = std::make_shared<TransmitState>();
  TransmitView view_;
  bool space_down_ = false;  // Space is physically held, as the key events tell
  // Space was held when the window lost the keyboard: it keys again only after a release.
  bool space_needs_release_ = false;
};

}  // namespace ondalink
