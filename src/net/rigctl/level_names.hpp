#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

enum class LevelQuantity : std::uint8_t {
  Gain,  // AF, RF, SQL, MICGAIN, COMP, MONITOR_GAIN, RFPOWER: 0.0-1.0
  Preamp,  // dB: 0, 10, 20
  Attenuator,  // dB: 0, 20
  Agc,  // Hamlib's AGC numbers
  Strength,  // dB over S9, read only
  PowerMeter,  // 0.0-1.0, read only
  Swr,  // read only
  Alc,  // 0.0-1.0, read only
  CompMeter,  // dB, read only
};

struct LevelInfo {
  std::string_view name;
  LevelQuantity quantity;
  Level gain;  // which gain, for LevelQuantity::Gain
};

// A level of the radio's (its LevelDescription::rigctl_name) or one of the others here.
std::optional<LevelInfo> find_level(std::string_view name);
bool is_settable(LevelQuantity quantity);
// The radio's switch Hamlib calls `name` (its SwitchDescription::rigctl_name), if any.
std::optional<Switch> find_switch(std::string_view name);
// Hamlib prints these as integers, the others with "%f".
bool is_integer(LevelQuantity quantity);

}  // namespace ondalink::rigctl
