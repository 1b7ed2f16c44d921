/*
 * Holds the transmit state under one mutex and numbers each key and unkey. The link worker fetches
 * that number for the frame it writes and gives it back with the reading, which is dropped if a
 * newer request came in between. view() merges request, reading and the link's flags under a
 * single lock.
 */
#include "comm/transmit_state.hpp"

namespace ondalink {

void TransmitState::key(KeySource source) {
  std::lock_guard lock(mutex_);
  ++request_;
  keyed_by_ = source;
  requested_on_ = true;
  // The old reading answered an earlier request; until a new one comes, view() falls back on
  // requested_on_.
  reading_.reset();
}

void TransmitState::unkey() {
  std::lock_guard lock(mutex_);
  ++request_;
  keyed_by_.reset();
  requested_on_ = false;
  reading_.reset();
}

bool TransmitState::keyed() const {
  std::lock_guard lock(mutex_);
  return keyed_by_.has_value();
}

std::uint64_t TransmitState::request() const {
  std::lock_guard lock(mutex_);
  return request_;
}

TransmitView TransmitState::view() const {
  std::lock_guard lock(mutex_);
  TransmitView v;
  v.keyed = keyed_by_.has_value();
  v.keyed_by = keyed_by_;
  v.unconfirmed = unconfirmed_;
  // An unkey the radio has not confirmed leaves the transmitter possibly on: shown so.
  v.transmitting = reading_.value_or(requested_on_) || unconfirmed_;
  // Needs v.transmitting worked out first.
  v.microphone = microphone_ && !v.keyed && v.transmitting;
  return v;
}

std::optional<std::uint64_t> TransmitState::key_frame_request() const {
  std::lock_guard lock(mutex_);
  if (!keyed_by_) return std::nullopt;
  return request_;
}

std::optional<std::uint64_t> TransmitState::unkey_frame_request() const {
  std::lock_guard lock(mutex_);
  if (keyed_by_) return std::nullopt;
  return request_;
}

void TransmitState::take_reading(bool transmitting, std::uint64_t request) {
  std::lock_guard lock(mutex_);
  // If a key is request 5 and an unkey makes it 6, a late reading carrying 5 changes nothing.
  if (request == request_) reading_ = transmitting;
}

void TransmitState::set_timeout_s(std::uint32_t seconds) {
  std::lock_guard lock(mutex_);
  timeout_s_ = seconds;
}

std::uint32_t TransmitState::timeout_s() const {
  std::lock_guard lock(mutex_);
  return timeout_s_;
}

bool TransmitState::publish_link_view(bool unconfirmed, bool microphone) {
  std::lock_guard lock(mutex_);
  const bool changed = unconfirmed != unconfirmed_ || microphone != microphone_;
  unconfirmed_ = unconfirmed;
  microphone_ = microphone;
  return changed;
}

}  // namespace ondalink
