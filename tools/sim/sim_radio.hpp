#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <vector>

#include "comm/civ_codec.hpp"
#include "radio/mode.hpp"
#include "sim_scope.hpp"

namespace ondalink::sim {

using civ::Bytes;

// The state of a simulated IC-7300 and its answers to CI-V frames, as the radio
// gives them over USB with "CI-V USB Echo Back" off. "CI-V Transceive" (set-mode
// item 00 71) is on at power-on, as the radio leaves the factory.
class SimRadio {
 public:
  struct VfoState {
    std::uint64_t frequency = 14'074'000;
    Mode mode = Mode::Usb;
    std::uint8_t filter = 1;
    bool data = false;
  };

  // What the radio sends back for one frame from the controller (nothing for
  // frames addressed to another station). `elapsed_ms` drives the meters.
  std::vector<Bytes> answer(std::span<const std::uint8_t> frame, std::uint64_t elapsed_ms);

  // Changes made on the radio itself, each with the transceive reports it sends:
  // none while "CI-V Transceive" is off.
  std::vector<Bytes> tune(std::uint64_t hz);
  std::vector<Bytes> change_mode(Mode mode, std::uint8_t filter);
  void set_transceive(bool on) { menu_[kTransceiveItem] = {static_cast<std::uint8_t>(on ? 1 : 0)}; }
  bool transceive() const { return menu_.at(kTransceiveItem) != Bytes{0x00}; }
  void set_ptt(bool on) { ptt_ = on; }
  // A busy band in place of the quiet one: the S-meter moves at almost every reading.
  void set_band_noise(bool on) { band_noise_ = on; }

  const VfoState& vfo(int index) const { return vfos_[index]; }
  int active_vfo() const { return active_; }
  bool split() const { return split_; }
  bool ptt() const { return ptt_; }
  // On the air: keyed, or its keyer still sending a text given over CI-V (17).
  bool transmitting(std::uint64_t elapsed_ms) const { return ptt_ || elapsed_ms < keyer_until_ms_; }
  std::uint8_t level(std::uint8_t sub_command) const { return levels_[sub_command]; }
  std::uint8_t preamp() const { return switches_[0x02]; }
  bool attenuator() const { return attenuator_; }
  std::uint8_t agc() const { return switches_[0x12]; }
  bool tuner() const { return tuner_; }
  std::uint8_t usb_rx_level() const { return usb_rx_; }
  std::uint8_t usb_tx_level() const { return usb_tx_; }
  const SimScope& scope() const { return scope_; }
  SimScope& scope() { return scope_; }
  // The frequency the receiver is tuned to.
  std::uint64_t tuned_hz() const { return vfos_[active_].frequency; }

  // Meter readings at a moment: the S-meter drifts like band noise with a station
  // coming and going (or jumps, with band noise on); the transmit meters follow
  // the power and compressor levels.
  std::uint8_t meter(std::uint8_t kind, std::uint64_t elapsed_ms) const;

 private:
  VfoState& current() { return vfos_[active_]; }
  // 00 in the frame is the selected VFO, 01 the other one.
  VfoState& vfo_named(std::uint8_t which) { return vfos_[which == 0x00 ? active_ : 1 - active_]; }
  static constexpr std::uint16_t kTransceiveItem = 0x0071;

  std::vector<Bytes> frequency_report() const;
  std::vector<Bytes> mode_report() const;

  // Where the width of `filter` in `mode` is kept; null in FM, whose widths are fixed.
  std::uint8_t* width_slot(Mode mode, std::uint8_t filter);
  bool squelch_open(std::uint64_t elapsed_ms) const;

  std::vector<Bytes> answer_mode(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_level(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_meter(std::span<const std::uint8_t> body, std::uint64_t elapsed_ms);
  std::vector<Bytes> answer_transceiver(std::span<const std::uint8_t> body, std::uint64_t elapsed_ms);
  std::vector<Bytes> answer_keyer(std::span<const std::uint8_t> body, std::uint64_t elapsed_ms);
  std::vector<Bytes> answer_filter_width(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_data_mode(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_vfo_frequency(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_vfo_mode(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_switch(std::span<const std::uint8_t> body);
  std::vector<Bytes> answer_extended(std::span<const std::uint8_t> body);

  std::array<VfoState, 2> vfos_{};
  SimScope scope_;
  int active_ = 0;
  bool split_ = false;
  bool ptt_ = false;
  std::uint64_t keyer_until_ms_ = 0;  // when the keyer has sent all it was given
  bool band_noise_ = false;
  std::array<std::uint8_t, 256> levels_ = make_levels();     // 14 xx, by sub-command
  std::array<std::uint8_t, 256> switches_ = make_switches();  // 16 xx, by sub-command
  bool attenuator_ = false;
  bool tuner_ = false;
  std::uint8_t usb_rx_ = 128;
  std::uint8_t usb_tx_ = 128;
  std::map<std::uint16_t, Bytes> menu_ = make_menu();  // 1A 05 items but the USB levels, by number
  // FIL1 to FIL3 widths (1A 03 indexes) of SSB, CW and AM, one set for both VFOs: 3.0, 2.4
  // and 1.8 kHz; 1.2 kHz, 500 and 250 Hz; 9, 6 and 3 kHz.
  std::array<std::array<std::uint8_t, 3>, 3> filter_widths_ = {{{34, 28, 22}, {16, 9, 4}, {44, 29, 14}}};

  static std::map<std::uint16_t, Bytes> make_menu();
  static std::array<std::uint8_t, 256> make_levels();
  static std::array<std::uint8_t, 256> make_switches();
};

}  // namespace ondalink::sim
