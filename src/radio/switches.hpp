#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "radio/levels.hpp"

namespace ondalink {

// The on/off functions the operator switches, in the order of kSwitches.
enum class Switch : std::uint8_t {
  NoiseReduction,
  NoiseBlanker,
  AutoNotch,
};
inline constexpr std::size_t kSwitchCount = 3;

// Everything the program knows of one switch, in one place.
struct SwitchDescription {
  Switch which;
  CivAddress civ;  // the state follows as one byte, 00 off or 01 on
  std::string_view settings_key;
  bool default_on;
  // Hamlib's function name and its setting_t bit.
  std::string_view rigctl_name;
  std::uint64_t rigctl_bit;
};

inline constexpr std::array<SwitchDescription, kSwitchCount> kSwitches = {{
    {Switch::NoiseReduction, {{0x16, 0x40}, 2}, "nr_on", false, "NR", 1ull << 9},
    {Switch::NoiseBlanker, {{0x16, 0x22}, 2}, "nb_on", false, "NB", 1ull << 1},
    {Switch::AutoNotch, {{0x16, 0x41}, 2}, "anf_on", false, "ANF", 1ull << 8},
}};

constexpr std::size_t index_of(Switch which) { return static_cast<std::size_t>(which); }
constexpr const SwitchDescription& describe(Switch which) { return kSwitches[index_of(which)]; }

// The switch whose address begins `bytes` (a frame's body after its addresses).
std::optional<Switch> switch_at_address(std::span<const std::uint8_t> bytes);

}  // namespace ondalink
