#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace ondalink {

// The 0-255 levels the operator sets with a fader, in the order of kLevels.
enum class Level : std::uint8_t {
  AfGain,
  RfGain,
  Squelch,
  MicGain,
  CompLevel,
  MonitorLevel,
  RfPower,
  UsbRxLevel,
  UsbTxLevel,
  NoiseReductionLevel,
  NoiseBlankerLevel,
  KeyerSpeed,  // 6 to 48 WPM (see radio/morse.hpp); no fader in the window
};
inline constexpr std::size_t kLevelCount = 12;

// Where a value lives among the radio's CI-V commands: the command, its
// sub-command and any item number. A read sends these bytes alone; a write and
// the radio's answer follow them with the value.
struct CivAddress {
  std::array<std::uint8_t, 4> bytes{};
  std::uint8_t size = 0;

  constexpr std::span<const std::uint8_t> view() const { return {bytes.data(), size}; }
  // Whether `frame_body` (a frame's bytes after its addresses) is about this value.
  constexpr bool begins(std::span<const std::uint8_t> frame_body) const {
    if (frame_body.size() < size) return false;
    for (std::size_t i = 0; i < size; ++i) {
      if (frame_body[i] != bytes[i]) return false;
    }
    return true;
  }
};

// Everything the program knows of one level, in one place.
struct LevelDescription {
  Level level;
  CivAddress civ;  // the value as four BCD digits, 0000 to 0255
  std::string_view settings_key;
  std::uint8_t default_value;
  // Hamlib's name for it (0.0-1.0 over 0-255) and its setting_t bit; empty and 0
  // when sharing clients do not reach it so (the keyer speed is in words a minute).
  std::string_view rigctl_name;
  std::uint64_t rigctl_bit;
};

inline constexpr std::array<LevelDescription, kLevelCount> kLevels = {{
    {Level::AfGain, {{0x14, 0x01}, 2}, "af_gain", 60, "AF", 1ull << 3},
    {Level::RfGain, {{0x14, 0x02}, 2}, "rf_gain", 255, "RF", 1ull << 4},
    {Level::Squelch, {{0x14, 0x03}, 2}, "squelch", 0, "SQL", 1ull << 5},
    {Level::MicGain, {{0x14, 0x0B}, 2}, "mic_gain", 128, "MICGAIN", 1ull << 13},
    {Level::CompLevel, {{0x14, 0x0E}, 2}, "comp_level", 128, "COMP", 1ull << 16},
    {Level::MonitorLevel, {{0x14, 0x15}, 2}, "monitor_level", 128, "MONITOR_GAIN", 1ull << 37},
    {Level::RfPower, {{0x14, 0x0A}, 2}, "rf_power", 255, "RFPOWER", 1ull << 12},
    {Level::UsbRxLevel, {{0x1A, 0x05, 0x00, 0x60}, 4}, "usb_rx_level", 128, "", 0},
    {Level::UsbTxLevel, {{0x1A, 0x05, 0x00, 0x65}, 4}, "usb_tx_level", 128, "", 0},
    {Level::NoiseReductionLevel, {{0x14, 0x06}, 2}, "nr_level", 128, "NR", 1ull << 8},
    {Level::NoiseBlankerLevel, {{0x14, 0x12}, 2}, "nb_level", 128, "NB", 1ull << 38},
    {Level::KeyerSpeed, {{0x14, 0x0C}, 2}, "keyer_speed", 85, "", 0},  // 20 WPM
}};

constexpr std::size_t index_of(Level level) { return static_cast<std::size_t>(level); }
constexpr const LevelDescription& describe(Level level) { return kLevels[index_of(level)]; }

// The level whose address begins `bytes` (a frame's body after its addresses).
std::optional<Level> level_at_address(std::span<const std::uint8_t> bytes);

// A level as a whole percentage of 255, halves away from zero: 128 is 50 %.
int level_percent(std::uint8_t value);
// The level nearest to a whole percentage (clamped to 0..100).
std::uint8_t level_of_percent(int percent);

}  // namespace ondalink
