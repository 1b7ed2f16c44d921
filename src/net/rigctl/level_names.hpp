#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

enum class LevelQuantity : std::uint8_t {
  Gain,  // AF, RF, SQL, MICGAIN, COMP, MONITOR_GAIN, RFPOWER, NR, NB: 0.0-1.0
  Preamp,  // dB: 0, 10, 20
  Attenuator,  // dB: 0, 20
  Agc,  // Hamlib's AGC numbers
  KeyerSpeed,  // words a minute, 6 to 48
  Strength,  // dB over S9, read only
  PowerMeter,  // 0.0-1.0, read only
  Swr,  // read only
  Alc,  // 0.0-1.0, read only
  CompMeter,  // dB, read only
  PowerWatts,  // W, read only
  RawStrength,  // the S-meter's 0-255, read only
  DrainVoltage,  // V, read only
  DrainCurrent,  // A, read only
};

struct LevelInfo {
  std::string_view name;
  LevelQuantity quantity;
  Level gain;  // which gain, for LevelQuantity::Gain
  std::uint64_t bit;  // Hamlib's setting_t bit
};

// Every level this server answers: the radio's (those with a LevelDescription::rigctl_name)
// and the settings and meters Hamlib also calls levels.
std::vector<LevelInfo> served_levels();
std::optional<LevelInfo> find_level(std::string_view name);
bool is_settable(LevelQuantity quantity);
// A reading of the radio's meters, which it reports only while polled.
bool is_meter(LevelQuantity quantity);
// Hamlib prints these as integers, the others with "%f".
bool is_integer(LevelQuantity quantity);

struct FunctionInfo {
  std::string_view name;
  std::optional<Switch> which;  // nullopt: the antenna tuner
  std::uint64_t bit;
};

// Every function this server answers: the radio's switches and the tuner.
std::vector<FunctionInfo> served_functions();
std::optional<FunctionInfo> find_function(std::string_view name);

// The setting_t masks of what the server reads and sets.
std::uint64_t readable_levels();
std::uint64_t settable_levels();
std::uint64_t function_bits();

// The names of the bits set in `mask`, in bit order, as Hamlib lists them.
std::vector<std::string_view> level_names_of(std::uint64_t mask);
std::vector<std::string_view> function_names_of(std::uint64_t mask);

}  // namespace ondalink::rigctl
