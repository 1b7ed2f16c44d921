#include "net/rigctl/level_names.hpp"

namespace ondalink::rigctl {
namespace {

// Beside the radio's levels: the settings and meters Hamlib also calls levels.
constexpr LevelInfo kOtherLevels[] = {
    {"PREAMP", LevelQuantity::Preamp, Level::AfGain},
    {"ATT", LevelQuantity::Attenuator, Level::AfGain},
    {"AGC", LevelQuantity::Agc, Level::AfGain},
    {"STRENGTH", LevelQuantity::Strength, Level::AfGain},
    {"RFPOWER_METER", LevelQuantity::PowerMeter, Level::AfGain},
    {"SWR", LevelQuantity::Swr, Level::AfGain},
    {"ALC", LevelQuantity::Alc, Level::AfGain},
    {"COMP_METER", LevelQuantity::CompMeter, Level::AfGain},
};

}  // namespace

std::optional<LevelInfo> find_level(std::string_view name) {
  for (const LevelDescription& level : kLevels) {
    if (!level.rigctl_name.empty() && level.rigctl_name == name) {
      return LevelInfo{level.rigctl_name, LevelQuantity::Gain, level.level};
    }
  }
  for (const LevelInfo& level : kOtherLevels) {
    if (level.name == name) return level;
  }
  return std::nullopt;
}

bool is_settable(LevelQuantity quantity) {
  switch (quantity) {
    case LevelQuantity::Gain:
    case LevelQuantity::Preamp:
    case LevelQuantity::Attenuator:
    case LevelQuantity::Agc: return true;
    case LevelQuantity::Strength:
    case LevelQuantity::PowerMeter:
    case LevelQuantity::Swr:
    case LevelQuantity::Alc:
    case LevelQuantity::CompMeter: return false;
  }
  return false;
}

bool is_integer(LevelQuantity quantity) {
  return quantity == LevelQuantity::Preamp || quantity == LevelQuantity::Attenuator ||
         quantity == LevelQuantity::Agc || quantity == LevelQuantity::Strength;
}

std::optional<Switch> find_switch(std::string_view name) {
  for (const SwitchDescription& entry : kSwitches) {
    if (entry.rigctl_name == name) return entry.which;
  }
  return std::nullopt;
}

}  // namespace ondalink::rigctl
