#include "net/rigctl/level_names.hpp"

namespace ondalink::rigctl {
namespace {

constexpr LevelInfo kLevels[] = {
    {"AF", LevelQuantity::Gain, Level::Af},
    {"RF", LevelQuantity::Gain, Level::Rf},
    {"SQL", LevelQuantity::Gain, Level::Squelch},
    {"MICGAIN", LevelQuantity::Gain, Level::MicGain},
    {"COMP", LevelQuantity::Gain, Level::Comp},
    {"MONITOR_GAIN", LevelQuantity::Gain, Level::MonitorGain},
    {"RFPOWER", LevelQuantity::Gain, Level::RfPower},
    {"PREAMP", LevelQuantity::Preamp, Level::Af},
    {"ATT", LevelQuantity::Attenuator, Level::Af},
    {"AGC", LevelQuantity::Agc, Level::Af},
    {"STRENGTH", LevelQuantity::Strength, Level::Af},
    {"RFPOWER_METER", LevelQuantity::PowerMeter, Level::Af},
    {"SWR", LevelQuantity::Swr, Level::Af},
    {"ALC", LevelQuantity::Alc, Level::Af},
    {"COMP_METER", LevelQuantity::CompMeter, Level::Af},
};

}  // namespace

std::optional<LevelInfo> find_level(std::string_view name) {
  for (const LevelInfo& level : kLevels) {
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

}  // namespace ondalink::rigctl
