/*
 * Passes state and requests between the two threads under one mutex. A setter checks its range,
 * then request() queues the change and edits the snapshot under the same lock, so publish() cannot
 * put an older value back while the queue holds something. take_requests() empties the queue and
 * so lets publish() through again. Unkeys also go out directly and raise a counter; a queued key
 * or text carries the count of its time, by which key_unless_unkeyed() refuses it once an unkey
 * has followed.
 */
#include "app/shared_radio.hpp"

#include <utility>

namespace ondalink {

rigctl::RigSnapshot rig_snapshot(const RadioState& r) {
  rigctl::RigSnapshot s;
  s.connected = r.connected;
  // A connected radio not heard yet counts as silent too; a disconnected one never does.
  s.silent = r.connected && (!r.heard || r.silent);
  s.frequency_hz = r.frequency;
  // Any active_vfo but 0 counts as B: with 1, the other frequency, mode and filter are those of A.
  s.other_vfo_hz = r.active_vfo == 0 ? r.frequency_b : r.frequency_a;
  s.mode = r.mode;
  s.data = r.is_data_mode;
  s.filter = r.filter;
  const bool a_selected = r.active_vfo == 0;
  s.other_mode = a_selected ? r.mode_b : r.mode_a;
  s.other_data = a_selected ? r.is_data_mode_b : r.is_data_mode_a;
  s.other_filter = a_selected ? r.filter_b : r.filter_a;
  s.vfo = r.active_vfo;
  s.split = r.split_active;
  s.transmitting = r.ptt_active;
  // TX LOCK here makes Space latch; it does not forbid keying.
  s.tx_locked = false;
  s.levels = r.levels;
  s.switches = r.switches;
  s.preamp = r.preamp;
  s.attenuator = r.attenuator;
  s.agc = r.agc;
  s.tuner = r.tuner;
  s.s_meter = r.s_meter;
  s.power_meter = r.po_meter;
  s.swr_meter = r.swr_meter;
  s.alc_meter = r.alc_meter;
  s.comp_meter = r.comp_meter;
  s.vd_meter = r.vd_meter;
  s.id_meter = r.id_meter;
  return s;
}

SharedRadio::SharedRadio(std::function<void()> wake_interface) : wake_interface_(std::move(wake_interface)) {}

rigctl::RigSnapshot SharedRadio::snapshot() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void SharedRadio::note_meter_read() {
  meter_reads_.fetch_add(1, std::memory_order_relaxed);
  if (wake_on_meter_read_.load(std::memory_order_relaxed) && wake_interface_) wake_interface_();
}

bool SharedRadio::request(ClientRequest change, const std::function<void(rigctl::RigSnapshot&)>& show) {
  {
    // The inner block ends the lock before the wake-up: a callback that came back into this object
    // would otherwise lock the same non-recursive mutex twice.
    std::lock_guard lock(mutex_);
    if (!state_.connected) return false;
    requests_.push_back(std::move(change));
    show(state_);
  }
  if (wake_interface_) wake_interface_();
  return true;
}

bool SharedRadio::set_frequency(std::uint64_t hz) {
  if (hz < kLowestFrequencyHz || hz > kHighestFrequencyHz) return false;
  return request(client::SetFrequency{hz}, [&](rigctl::RigSnapshot& s) { s.frequency_hz = hz; });
}

bool SharedRadio::set_mode(Mode mode, bool data, std::optional<std::uint8_t> filter) {
  if (filter && (*filter < 1 || *filter > 3)) return false;
  return request(client::SetMode{mode, data, filter}, [&](rigctl::RigSnapshot& s) {
    s.mode = mode;
    s.data = data;
    // Without a filter in the request, the snapshot keeps the one it shows.
    if (filter) s.filter = *filter;
  });
}

bool SharedRadio::set_split(bool on) {
  return request(client::SetSplit{on}, [&](rigctl::RigSnapshot& s) { s.split = on; });
}

// Does not go through request(): an unkey must clear waiting keys, raise the count and go out by
// the direct path even when the snapshot says disconnected. Only then is the call refused, with
// nothing queued.
bool SharedRadio::set_ptt(bool on) {
  {
    std::lock_guard lock(mutex_);
    bool sent = false;
    if (!on) {
      // A key or a text still waiting here never goes out now.
      std::erase_if(requests_, [](const ClientRequest& r) {
        const auto* ptt = std::get_if<client::SetPtt>(&r);
        return (ptt && ptt->on) || std::holds_alternative<client::SendMorse>(r);
      });
      // Raised under the lock that key_unless_unkeyed() holds while it compares: a key taken
      // earlier with count 4 finds 5 and does not run.
      ++unkeys_;
      if (unkey_now_) {
        // Runs with the mutex held, so the function must not call back into this object.
        unkey_now_();
        sent = true;
      }
    }
    if (!state_.connected) return false;
    // A key carries the count as it stands, an unkey the count that includes itself; `sent` tells
    // whoever takes the request that the direct path was already used.
    requests_.push_back(client::SetPtt{on, unkeys_, sent});
    state_.transmitting = on;
  }
  if (wake_interface_) wake_interface_();
  return true;
}

bool SharedRadio::set_level(Level level, std::uint8_t raw) {
  const auto index = index_of(level);
  // Keeps the index inside the snapshot's array before the lambda writes to it.
  if (index >= kLevelCount) return false;
  return request(client::SetLevel{level, raw}, [&](rigctl::RigSnapshot& s) { s.levels[index] = raw; });
}

bool SharedRadio::set_preamp(std::uint8_t preamp) {
  if (preamp > 2) return false;
  return request(client::SetPreamp{preamp}, [&](rigctl::RigSnapshot& s) { s.preamp = preamp; });
}

bool SharedRadio::set_attenuator(bool on) {
  return request(client::SetAttenuator{on}, [&](rigctl::RigSnapshot& s) { s.attenuator = on; });
}

bool SharedRadio::set_agc(std::uint8_t agc) {
  if (agc < 1 || agc > 3) return false;
  return request(client::SetAgc{agc}, [&](rigctl::RigSnapshot& s) { s.agc = agc; });
}

bool SharedRadio::set_tuner(bool on) {
  return request(client::SetTuner{on}, [&](rigctl::RigSnapshot& s) { s.tuner = on; });
}

bool SharedRadio::set_switch(Switch which, bool on) {
  if (index_of(which) >= kSwitchCount) return false;
  return request(client::SetSwitch{which, on}, [&](rigctl::RigSnapshot& s) { s.switches[index_of(which)] = on; });
}

bool SharedRadio::set_other_frequency(std::uint64_t hz) {
  if (hz < kLowestFrequencyHz || hz > kHighestFrequencyHz) return false;
  return request(client::SetOtherFrequency{hz}, [&](rigctl::RigSnapshot& s) { s.other_vfo_hz = hz; });
}

bool SharedRadio::set_other_mode(Mode mode, bool data, std::uint8_t filter) {
  if (filter < 1 || filter > 3) return false;
  return request(client::SetOtherMode{mode, data, filter}, [&](rigctl::RigSnapshot& s) {
    s.other_mode = mode;
    // CW is shown without data, while the queued request keeps the flag as given.
    s.other_data = data && mode != Mode::Cw;
    s.other_filter = filter;
  });
}

std::vector<ClientRequest> SharedRadio::take_requests() {
  std::lock_guard lock(mutex_);
  return std::exchange(requests_, {});
}

void SharedRadio::set_unkey_path(std::function<void()> unkey_now) {
  // set_ptt() holds this mutex while it calls the path, so once this returns the former function
  // is neither running nor called again. An empty function turns the path off.
  std::lock_guard lock(mutex_);
  unkey_now_ = std::move(unkey_now);
}

bool SharedRadio::send_morse(std::string_view keyer_text) {
  {
    std::lock_guard lock(mutex_);
    if (!state_.connected) return false;
    requests_.push_back(client::SendMorse{std::string(keyer_text), unkeys_});
    state_.transmitting = true;
  }
  if (wake_interface_) wake_interface_();
  return true;
}

bool SharedRadio::key_unless_unkeyed(std::uint64_t unkeys_before, const std::function<void()>& key) {
  // Held while key() runs, so a concurrent unkey waits and goes out after the key. key() must not
  // call back into this object.
  std::lock_guard lock(mutex_);
  if (unkeys_before != unkeys_) return false;
  key();
  return true;
}

void SharedRadio::publish(const rigctl::RigSnapshot& state) {
  std::lock_guard lock(mutex_);
  if (requests_.empty()) state_ = state;
}

}  // namespace ondalink
