#include "comm/transmit_guard.hpp"

#include <algorithm>

namespace ondalink {

void TransmitGuard::key_written(Time now) {
  last_ptt_frame_ = now;
  transmitting_ = true;
  unkey_since_.reset();
  unkey_again_now_ = false;
  watch_until_.reset();
  watch_after_confirmation_ = true;
  garbled_key_ = false;
  if (!transmitting_since_) transmitting_since_ = now;
}

void TransmitGuard::unkey_written(Time now) {
  last_unkey_ = now;
  unkey_again_now_ = false;
  garbled_key_ = false;
  if (unkey_since_) return;
  // The repeats of an unkey ask for the same thing: a reading asked after the
  // first of them already says whether the radio took one, and waiting for one
  // asked after the latest would never end while reads are lost.
  unkey_since_ = now;
  last_ptt_frame_ = now;
}

void TransmitGuard::status_read_written(Time now) { status_reads_.push_back(now); }

void TransmitGuard::control_frame_written(Time now) { last_control_frame_ = now; }

bool TransmitGuard::take_reading(bool transmitting, Time now, bool key_in_effect) {
  while (!status_reads_.empty() && now - status_reads_.front() > kStatusAnswerLate) status_reads_.pop_front();
  if (status_reads_.empty()) return false;  // unasked, or its read was given up as lost
  const Time asked = status_reads_.front();
  status_reads_.pop_front();
  if (last_ptt_frame_ && asked <= *last_ptt_frame_) return false;

  if (!transmitting) {
    ++receive_readings_in_a_row_;
    if (unkey_since_) {
      unkey_since_.reset();
      if (watch_after_confirmation_) {
        watch_until_ = now + kUnkeyWatch;
      } else {
        watch_until_.reset();
      }
      watch_after_confirmation_ = true;
      transmitting_since_.reset();
    }
    transmitting_ = false;
    // One garbled byte can read as "receive": the microphone's count stops only on a second.
    if (!key_in_effect && receive_readings_in_a_row_ >= 2) transmitting_since_.reset();
    return true;
  }
  receive_readings_in_a_row_ = 0;
  const bool was_transmitting = transmitting_;
  transmitting_ = true;
  if (!transmitting_since_) transmitting_since_ = now;
  if (unkey_since_) {
    unkey_again_now_ = true;
  } else if (watch_until_ && now < *watch_until_) {
    unkey_again_now_ = true;
    watch_after_confirmation_ = false;
  } else if (!key_in_effect && !was_transmitting && last_control_frame_ &&
             asked - *last_control_frame_ <= kGarbledKeyWindow) {
    garbled_key_ = true;
  }
  return true;
}

TransmitCut TransmitGuard::due(Time now, bool key_in_effect) const {
  if (unkey_again_now_) return TransmitCut::RepeatUnkey;
  if (unkey_since_) {
    const auto pace = now - *unkey_since_ < kUnkeyRepeatFastFor ? kUnkeyRepeatFast : kUnkeyRepeatSlow;
    return now - last_unkey_ >= pace ? TransmitCut::RepeatUnkey : TransmitCut::None;
  }
  if (garbled_key_ && !key_in_effect && transmitting_) return TransmitCut::Unexpected;
  if (timeout_.count() > 0 && transmitting_since_ && (transmitting_ || key_in_effect) &&
      now - *transmitting_since_ >= timeout_) {
    return TransmitCut::Timeout;
  }
  return TransmitCut::None;
}

std::optional<TransmitGuard::Time> TransmitGuard::next_check() const {
  std::optional<Time> next;
  const auto sooner = [&](Time t) { next = next ? std::min(*next, t) : t; };
  if (unkey_since_) {
    // Paced as due() paces it; looked at again at the faster pace, which costs nothing.
    sooner(last_unkey_ + kUnkeyRepeatFast);
  }
  if (timeout_.count() > 0 && transmitting_since_) sooner(*transmitting_since_ + timeout_);
  return next;
}

}  // namespace ondalink
