/*
 * Looks up levels in the kLevels table and converts their 0 to 255 values to and from percent.
 */
#include "radio/levels.hpp"

#include <algorithm>
#include <cmath>

namespace ondalink {

static_assert([] {
  for (std::size_t i = 0; i < kLevelCount; ++i) {
    if (index_of(kLevels[i].level) != i) return false;
  }
  return true;
}(), "kLevels is in the order of Level");

std::optional<Level> level_at_address(std::span<const std::uint8_t> bytes) {
  for (const LevelDescription& level : kLevels) {
    if (level.civ.begins(bytes)) return level.level;
  }
  return std::nullopt;
}

int level_percent(std::uint8_t value) { return static_cast<int>(std::lround(value / 255.0 * 100.0)); }

// Out-of-range input is clamped, so 150 gives 255. 50 gives 127.5, rounded to 128, which
// level_percent() turns back into 50.
std::uint8_t level_of_percent(int percent) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(percent, 0, 100) * 255.0 / 100.0));
}

}  // namespace ondalink
