#include "comm/transmit_watch.hpp"

#include <utility>
#include <variant>

namespace ondalink {

TransmitWatch::TransmitWatch(std::shared_ptr<TransmitState> shared)
    : transmit_(shared ? std::move(shared) : std::make_shared<TransmitState>()),
      // A transmitter that may have been left on by the last link stays reported
      // until this one hears the radio say it receives.
      lost_while_transmitting_(transmit_->view().unconfirmed) {}

bool TransmitWatch::frame_written(const RadioCommand& command, Time written, bool radio_speaks) {
  if (const auto* ptt = std::get_if<cmd::SetPtt>(&command)) {
    if (ptt->on) {
      frame_request_ = transmit_->key_frame_request().value_or(frame_request_);
      guard_.key_written(written);
      return false;
    }
    // Readings after an unkey written behind a newer key say nothing of that key.
    frame_request_ = transmit_->unkey_frame_request().value_or(kNoRequest);
    guard_.unkey_written(written);
    // A radio that answers nothing gets no chance to confirm: it is asked at once,
    // so that its first word after coming back is heard.
    return !radio_speaks;
  }
  if (std::holds_alternative<cmd::SetTuner>(command)) {
    // One byte away from a key: whatever the radio does next is looked at at once.
    guard_.control_frame_written(written);
    return true;
  }
  return false;
}

void TransmitWatch::take_reading(bool transmitting) {
  if (!transmitting) lost_while_transmitting_ = false;
  transmit_->take_reading(transmitting, frame_request_);
}

void TransmitWatch::line_lost() {
  lost_while_transmitting_ = guard_.transmitting() || guard_.unkey_outstanding() || transmit_->keyed();
}

TransmitWatch::Cut TransmitWatch::due(Time now) {
  guard_.set_timeout(std::chrono::seconds(transmit_->timeout_s()));
  const TransmitCut cut = guard_.due(now, transmit_->keyed());
  switch (cut) {
    case TransmitCut::None:
    case TransmitCut::RepeatUnkey: return {cut, std::nullopt};
    case TransmitCut::Timeout:
      transmit_->unkey();
      return {cut, evt::TransmitStopped{evt::TransmitStopped::Why::Timeout, transmit_->timeout_s()}};
    case TransmitCut::Unexpected:
      transmit_->unkey();
      return {cut, evt::TransmitStopped{evt::TransmitStopped::Why::Unexpected, 0}};
  }
  return {cut, std::nullopt};
}

bool TransmitWatch::publish(Time now) {
  const bool unconfirmed = guard_.unkey_unconfirmed(now) || lost_while_transmitting_;
  return transmit_->publish_link_view(unconfirmed, guard_.unexplained(transmit_->keyed()));
}

}  // namespace ondalink
