#include "app/transmit_keys.hpp"

namespace ondalink {

void TransmitKeys::record(bool on, KeySource source) {
  if (on) {
    state_->key(source);
  } else {
    state_->unkey();
  }
}

bool TransmitKeys::button_keys() const {
  const TransmitView now = state_->view();
  return !now.keyed && !now.transmitting && !now.unconfirmed;
}

TransmitKeys::Ask TransmitKeys::space_event(const KeyEvent& event, const SpaceContext& context) {
  if (event.key != Key::Space) return Ask::Nothing;
  if (event.action == KeyAction::Release) {
    space_down_ = false;
    space_needs_release_ = false;
    // Letting go of Space always unkeys, wherever the pointer is and whatever
    // keyed the transmitter, unless TX LOCK makes Space a toggle.
    return !context.tx_lock && on_air(context) ? Ask::Unkey : Ask::Nothing;
  }
  space_down_ = true;
  // Only a fresh press acts: a key held past the repeat delay must neither
  // chatter the transmitter nor key it again once the time-out has unkeyed it.
  // Back in a window that lost the keyboard while Space was held, the window
  // system reports the held key's repeats as a press: it is not one.
  if (event.action != KeyAction::Press || !context.may_key) return Ask::Nothing;
  if (space_needs_release_ && !state_->keyed()) return Ask::Nothing;
  if (context.tx_lock) return Ask::Toggle;
  return state_->keyed() ? Ask::Nothing : Ask::Key;
}

TransmitKeys::Ask TransmitKeys::window_focus(bool focused, const SpaceContext& context) {
  if (focused || !space_down_) return Ask::Nothing;
  space_down_ = false;
  space_needs_release_ = true;
  return !context.tx_lock && on_air(context) ? Ask::Unkey : Ask::Nothing;
}

}  // namespace ondalink
