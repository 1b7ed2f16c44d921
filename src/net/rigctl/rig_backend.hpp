#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "radio/levels.hpp"
#include "radio/mode.hpp"
#include "radio/switches.hpp"

namespace ondalink::rigctl {

// RigSnapshot::levels and RigBackend::set_level use the radio's levels.
using ::ondalink::kLevelCount;
using ::ondalink::kSwitchCount;
using ::ondalink::Level;
using ::ondalink::Switch;

// The radio as the application last saw it. Levels and meters are raw 0-255 as the IC-7300 gives them.
struct RigSnapshot {
  bool connected = false;
  // Connected, but the radio has not answered yet or has stopped answering: what
  // follows is the program's last picture of it, not a reading.
  bool silent = false;
  std::uint64_t frequency_hz = 0;  // of the selected VFO
  std::uint64_t other_vfo_hz = 0;  // of the other VFO when known, else frequency_hz
  Mode mode = Mode::Usb;
  bool data = false;  // DATA mode on
  std::uint8_t filter = 1;  // FIL1 to FIL3
  // The other (unselected) VFO's mode, DATA and filter: in split, what it transmits.
  Mode other_mode = Mode::Usb;
  bool other_data = false;
  std::uint8_t other_filter = 1;
  std::uint8_t vfo = 0;  // 0 = VFO A, 1 = VFO B
  bool split = false;
  bool transmitting = false;
  bool tx_locked = false;  // transmit lock on: keying must fail
  std::array<std::uint8_t, kLevelCount> levels{};  // indexed by Level
  std::array<bool, kSwitchCount> switches{};  // indexed by Switch
  std::uint8_t preamp = 0;  // 0 off, 1 P.AMP1, 2 P.AMP2
  bool attenuator = false;  // 20 dB
  std::uint8_t agc = 2;  // 1 FAST, 2 MID, 3 SLOW
  bool tuner = false;
  std::uint8_t s_meter = 0;
  std::uint8_t power_meter = 0;
  std::uint8_t swr_meter = 0;
  std::uint8_t alc_meter = 0;
  std::uint8_t comp_meter = 0;
  std::uint8_t vd_meter = 0;
  std::uint8_t id_meter = 0;
};

// What the protocol needs of the application. Called on the server thread; each set
// returns false when refused (the radio is gone, the value is not acceptable, ...).
class RigBackend {
 public:
  virtual ~RigBackend() = default;

  virtual RigSnapshot snapshot() const = 0;
  // A client read a meter from the snapshot; a backend that reads its meters slowly
  // while nobody looks may speed up now.
  virtual void note_meter_read() {}

  virtual bool set_frequency(std::uint64_t hz) = 0;
  // `filter` nullopt keeps the current filter.
  virtual bool set_mode(Mode mode, bool data, std::optional<std::uint8_t> filter) = 0;
  virtual bool set_split(bool on) = 0;
  virtual bool set_ptt(bool on) = 0;
  // A text in the keyer's characters (radio/morse.hpp), sent by the radio's keyer under
  // a key that lasts until it is sent; set_ptt(false) stops it.
  virtual bool send_morse(std::string_view keyer_text) = 0;
  virtual bool set_level(Level level, std::uint8_t raw) = 0;
  virtual bool set_preamp(std::uint8_t preamp) = 0;
  virtual bool set_attenuator(bool on) = 0;
  virtual bool set_agc(std::uint8_t agc) = 0;
  virtual bool set_tuner(bool on) = 0;
  virtual bool set_switch(Switch which, bool on) = 0;
  // The unselected VFO, where the IC-7300 transmits in split.
  virtual bool set_other_frequency(std::uint64_t hz) = 0;
  virtual bool set_other_mode(Mode mode, bool data, std::uint8_t filter) = 0;
};

}  // namespace ondalink::rigctl
