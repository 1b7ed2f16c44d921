/*
 * Finds the switch that a frame's opening bytes address, and checks the order of the table it
 * searches at compile time.
 */
#include "radio/switches.hpp"

namespace ondalink {

// describe() indexes kSwitches by the enumerator's value, so a misplaced row would describe the
// wrong switch.
static_assert([] {
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    if (index_of(kSwitches[i].which) != i) return false;
  }
  return true;
}(), "kSwitches is in the order of Switch");

std::optional<Switch> switch_at_address(std::span<const std::uint8_t> bytes) {
  for (const SwitchDescription& entry : kSwitches) {
    if (entry.civ.begins(bytes)) return entry.which;
  }
  return std::nullopt;
}

}  // namespace ondalink
