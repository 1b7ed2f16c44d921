/*
 * Stands in for a radio in tests that need a RigBackend. Each set goes through record, which notes
 * it as text and then changes the snapshot, so a test can check both what was asked and what a
 * later read returns. One mutex guards the snapshot, the notes and the refusal flag, which lets a
 * test look in from another thread; the meter counter is atomic and needs no lock.
 */
#pragma once

#include <atomic>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

// A radio that answers from a settable snapshot and writes each set down as text
// ("frequency 7100000"), applying it to the snapshot unless told to refuse.
class FakeRigBackend : public RigBackend {
 public:
  FakeRigBackend() {
    rig_.connected = true;
    rig_.frequency_hz = 14'074'000;
    rig_.other_vfo_hz = 7'074'000;
    rig_.mode = Mode::Usb;
    rig_.filter = 2;
  }

  RigSnapshot snapshot() const override {
    // The copy is made under the lock, so a reader never sees a set half applied.
    std::lock_guard lock(mutex_);
    return rig_;
  }
  void note_meter_read() override { meter_reads_.fetch_add(1); }
  int meter_reads() const { return meter_reads_.load(); }
  void set_snapshot(const RigSnapshot& rig) {
    std::lock_guard lock(mutex_);
    rig_ = rig;
  }
  // Stays in force until called again with false. Refused sets are still written down.
  void refuse_sets(bool refuse) {
    std::lock_guard lock(mutex_);
    refuse_ = refuse;
  }
  std::vector<std::string> sets() const {
    std::lock_guard lock(mutex_);
    return sets_;
  }
  // Forgets the notes only; the snapshot keeps the changes already applied.
  void clear_sets() {
    std::lock_guard lock(mutex_);
    sets_.clear();
  }

  bool set_frequency(std::uint64_t hz) override {
    return record("frequency " + std::to_string(hz), [&] { rig_.frequency_hz = hz; });
  }
  bool set_mode(Mode mode, bool data, std::optional<std::uint8_t> filter) override {
    // With data on and filter 2 the text ends in " data FIL2"; without a filter it ends in " keep"
    // and the snapshot's filter is left as it was.
    const std::string text = "mode " + std::string(mode_text(mode)) + (data ? " data" : "") +
                              (filter ? " FIL" + std::to_string(*filter) : " keep");
    return record(text, [&] {
      rig_.mode = mode;
      rig_.data = data;
      if (filter) rig_.filter = *filter;
    });
  }
  // to_string turns the bool into a digit, so the note reads "split 1" or "split 0".
  bool set_split(bool on) override { return record("split " + std::to_string(on), [&] { rig_.split = on; }); }
  bool set_ptt(bool on) override { return record("ptt " + std::to_string(on), [&] { rig_.transmitting = on; }); }
  bool send_morse(std::string_view text) override {
    // Sending leaves the radio transmitting; it stops only with set_ptt(false) or a new snapshot.
    return record("morse " + std::string(text), [&] { rig_.transmitting = true; });
  }
  bool set_level(Level level, std::uint8_t raw) override {
    const auto index = static_cast<std::size_t>(level);
    // The note holds the level's index, not its name, followed by the raw value.
    return record("level " + std::to_string(index) + " " + std::to_string(raw), [&] { rig_.levels[index] = raw; });
  }
  bool set_preamp(std::uint8_t preamp) override {
    return record("preamp " + std::to_string(preamp), [&] { rig_.preamp = preamp; });
  }
  bool set_attenuator(bool on) override {
    return record("attenuator " + std::to_string(on), [&] { rig_.attenuator = on; });
  }
  bool set_agc(std::uint8_t agc) override { return record("agc " + std::to_string(agc), [&] { rig_.agc = agc; }); }
  bool set_tuner(bool on) override { return record("tuner " + std::to_string(on), [&] { rig_.tuner = on; }); }
  bool set_other_frequency(std::uint64_t hz) override {
    return record("other frequency " + std::to_string(hz), [&] { rig_.other_vfo_hz = hz; });
  }
  bool set_other_mode(Mode mode, bool data, std::uint8_t filter) override {
    return record("other mode " + std::string(mode_text(mode)) + (data ? " data" : "") + " FIL" + std::to_string(filter),
                  [&] {
                    rig_.other_mode = mode;
                    rig_.other_data = data;
                    rig_.other_filter = filter;
                  });
  }
  bool set_switch(Switch which, bool on) override {
    return record(std::string(describe(which).rigctl_name) + " " + std::to_string(on),
                  [&] { rig_.switches[index_of(which)] = on; });
  }

 private:
  // Runs apply with the mutex held, because the lambdas write to rig_. They must not call a public
  // method that locks, since std::mutex cannot be taken twice by one thread.
  template <class Apply>
  bool record(std::string text, Apply apply) {
    std::lock_guard lock(mutex_);
    // Noted before the refusal check, so a test can tell a refused set from one that never
    // arrived.
    sets_.push_back(std::move(text));
    if (refuse_) return false;
    apply();
    return true;
  }

  mutable std::mutex mutex_;
  RigSnapshot rig_;
  bool refuse_ = false;
  std::vector<std::string> sets_;
  std::atomic<int> meter_reads_{0};
};

}  // namespace ondalink::rigctl
