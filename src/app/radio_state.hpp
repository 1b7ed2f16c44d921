#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "radio/levels.hpp"
#include "radio/mode.hpp"
#include "radio/switches.hpp"
#include "app/clock.hpp"

namespace ondalink {

inline constexpr std::uint64_t kDefaultFrequencyHz = 14'074'000;
// What the IC-7300 tunes, reception included.
inline constexpr std::uint64_t kLowestFrequencyHz = 30'000;
inline constexpr std::uint64_t kHighestFrequencyHz = 74'800'000;

constexpr std::array<std::uint8_t, kLevelCount> default_levels() {
  std::array<std::uint8_t, kLevelCount> levels{};
  for (std::size_t i = 0; i < kLevelCount; ++i) levels[i] = kLevels[i].default_value;
  return levels;
}
constexpr std::array<bool, kSwitchCount> default_switches() {
  std::array<bool, kSwitchCount> switches{};
  for (std::size_t i = 0; i < kSwitchCount; ++i) switches[i] = kSwitches[i].default_on;
  return switches;
}

// The interface's live picture of the transceiver. Only the interface thread writes it.
//
// Invariant: frequency, mode, filter and is_data_mode equal the stored copy of the
// active VFO (the _a fields when active_vfo is 0, the _b fields otherwise).
struct RadioState {
  // Stored in the settings table under the same names.
  std::string port_name = "COM3";
  std::uint32_t baud_rate = 115200;
  std::uint64_t frequency = kDefaultFrequencyHz;
  Mode mode = Mode::Usb;
  std::uint8_t filter = 1;
  bool is_data_mode = false;
  std::uint64_t vfo_step = 10;
  // Indexed by Level; each stored under its settings_key.
  std::array<std::uint8_t, kLevelCount> levels = default_levels();
  // Indexed by Switch; each stored under its settings_key.
  std::array<bool, kSwitchCount> switches = default_switches();
  std::uint8_t preamp = 0;  // 0 off, 1 AMP1, 2 AMP2
  bool attenuator = false;
  std::uint8_t agc = 2;  // 1 FAST, 2 MID, 3 SLOW
  bool tuner = false;
  bool tx_lock = false;
  std::uint8_t active_vfo = 0;  // 0 VFO A, 1 VFO B
  bool split_active = false;
  std::uint64_t frequency_a = kDefaultFrequencyHz;
  std::uint64_t frequency_b = kDefaultFrequencyHz;
  Mode mode_a = Mode::Usb;
  Mode mode_b = Mode::Usb;
  std::uint8_t filter_a = 1;
  std::uint8_t filter_b = 1;
  bool is_data_mode_a = false;
  bool is_data_mode_b = false;
  // Longest continuous transmission before the program unkeys; 0 never unkeys.
  std::uint32_t tx_timeout_s = 180;
  // Other station programs may reach the radio through this one, at this address.
  bool rigctl_enabled = true;
  // After a lost link (not the operator's own disconnection), look for the radio again.
  bool auto_reconnect = true;
  std::string rigctl_listen = "127.0.0.1:4532";

  // Not stored.
  bool ptt_active = false;
  bool connected = false;
  bool heard = false;   // a frame came from the radio since the connection
  bool silent = false;  // connected, but no frame from the radio for a while
  SteadyTime last_local_change{};
  std::uint8_t s_meter = 0;
  std::uint8_t po_meter = 0;
  std::uint8_t swr_meter = 0;
  std::uint8_t alc_meter = 0;
  std::uint8_t comp_meter = 0;
  std::uint8_t vd_meter = 0;  // the power amplifier's supply voltage
  std::uint8_t id_meter = 0;  // and its drain current

  std::uint64_t& active_frequency() { return active_vfo == 0 ? frequency_a : frequency_b; }
  Mode& active_mode() { return active_vfo == 0 ? mode_a : mode_b; }
  std::uint8_t& active_filter() { return active_vfo == 0 ? filter_a : filter_b; }
  bool& active_is_data_mode() { return active_vfo == 0 ? is_data_mode_a : is_data_mode_b; }
  // The unselected VFO's stored values: in split, what the radio transmits on.
  std::uint64_t& other_frequency() { return active_vfo == 0 ? frequency_b : frequency_a; }
  Mode& other_mode() { return active_vfo == 0 ? mode_b : mode_a; }
  std::uint8_t& other_filter() { return active_vfo == 0 ? filter_b : filter_a; }
  bool& other_is_data_mode() { return active_vfo == 0 ? is_data_mode_b : is_data_mode_a; }

  // Makes `vfo` (0 or 1) active and shows its stored values.
  void show_vfo(std::uint8_t vfo);

  std::uint8_t level(Level which) const { return levels[index_of(which)]; }
  std::uint8_t& level(Level which) { return levels[index_of(which)]; }
  bool is_on(Switch which) const { return switches[index_of(which)]; }
  bool& is_on(Switch which) { return switches[index_of(which)]; }
};

}  // namespace ondalink
