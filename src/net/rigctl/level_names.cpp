/*
 * Holds the catalogue of levels and functions that clients can name, and answers questions about
 * it. served_levels and served_functions join the radio's own tables with the extra entries kept
 * here; the lookups, masks and name lists are all derived from those two, so an entry added there
 * shows up in each of them. The lists are built anew on every call, so results are returned as
 * copies and nothing is shared between calls.
 */
#include "net/rigctl/level_names.hpp"

#include <algorithm>

#include "net/rigctl/hamlib_codes.hpp"

namespace ondalink::rigctl {
namespace {

// Beside the radio's levels: the settings and meters Hamlib also calls levels.
constexpr LevelInfo kOtherLevels[] = {
    {"PREAMP", LevelQuantity::Preamp, Level::AfGain, hamlib::kLevelPreamp},
    {"ATT", LevelQuantity::Attenuator, Level::AfGain, hamlib::kLevelAtt},
    {"AGC", LevelQuantity::Agc, Level::AfGain, hamlib::kLevelAgc},
    {"KEYSPD", LevelQuantity::KeyerSpeed, Level::KeyerSpeed, hamlib::kLevelKeySpeed},
    {"STRENGTH", LevelQuantity::Strength, Level::AfGain, hamlib::kLevelStrength},
    {"RFPOWER_METER", LevelQuantity::PowerMeter, Level::AfGain, hamlib::kLevelRfPowerMeter},
    {"SWR", LevelQuantity::Swr, Level::AfGain, hamlib::kLevelSwr},
    {"ALC", LevelQuantity::Alc, Level::AfGain, hamlib::kLevelAlc},
    {"COMP_METER", LevelQuantity::CompMeter, Level::AfGain, hamlib::kLevelCompMeter},
    {"RFPOWER_METER_WATTS", LevelQuantity::PowerWatts, Level::AfGain, hamlib::kLevelRfPowerMeterWatts},
    {"RAWSTR", LevelQuantity::RawStrength, Level::AfGain, hamlib::kLevelRawStrength},
    {"VD_METER", LevelQuantity::DrainVoltage, Level::AfGain, hamlib::kLevelVdMeter},
    {"ID_METER", LevelQuantity::DrainCurrent, Level::AfGain, hamlib::kLevelIdMeter},
};

// Picks the entries whose bit is in `mask` and returns their names from the lowest bit up. The
// pointers in `chosen` refer into `all` and are used only while it exists; the result holds copies
// of the name views.
template <class Info>
std::vector<std::string_view> names_of(const std::vector<Info>& all, std::uint64_t mask) {
  std::vector<const Info*> chosen;
  for (const Info& info : all) {
    if (info.bit & mask) chosen.push_back(&info);
  }
  // The tables are not in bit order: AGC (bit 17) stands before KEYSPD (bit 14) but has to be
  // listed after it.
  std::sort(chosen.begin(), chosen.end(), [](const Info* a, const Info* b) { return a->bit < b->bit; });
  std::vector<std::string_view> names;
  for (const Info* info : chosen) names.push_back(info->name);
  return names;
}

}  // namespace

std::vector<LevelInfo> served_levels() {
  std::vector<LevelInfo> levels;
  for (const LevelDescription& level : kLevels) {
    // A level without a rigctl name is left out, otherwise an empty name would find it and its bit
    // would enter the masks.
    if (!level.rigctl_name.empty()) {
      levels.push_back({level.rigctl_name, LevelQuantity::Gain, level.level, level.rigctl_bit});
    }
  }
  levels.insert(levels.end(), std::begin(kOtherLevels), std::end(kOtherLevels));
  return levels;
}

// The match is exact and case-sensitive. The entry is returned by value because the list it comes
// from is gone once the function ends.
std::optional<LevelInfo> find_level(std::string_view name) {
  for (const LevelInfo& level : served_levels()) {
    if (level.name == name) return level;
  }
  return std::nullopt;
}

bool is_settable(LevelQuantity quantity) {
  // There is no default case, so a compiler that checks enum switches can point out a new quantity
  // not yet sorted here. The answer also decides is_meter and the settable mask.
  switch (quantity) {
    case LevelQuantity::Gain:
    case LevelQuantity::Preamp:
    case LevelQuantity::Attenuator:
    case LevelQuantity::Agc:
    case LevelQuantity::KeyerSpeed: return true;
    case LevelQuantity::Strength:
    case LevelQuantity::PowerMeter:
    case LevelQuantity::Swr:
    case LevelQuantity::Alc:
    case LevelQuantity::CompMeter:
    case LevelQuantity::PowerWatts:
    case LevelQuantity::RawStrength:
    case LevelQuantity::DrainVoltage:
    case LevelQuantity::DrainCurrent: return false;
  }
  return false;
}

// Every level a client cannot set is one of the radio's meters.
bool is_meter(LevelQuantity quantity) { return !is_settable(quantity); }

// Not the same split as settable or meter: STRENGTH and RAWSTR are meters yet integers, while the
// gains are settable yet fractional.
bool is_integer(LevelQuantity quantity) {
  return quantity == LevelQuantity::Preamp || quantity == LevelQuantity::Attenuator ||
         quantity == LevelQuantity::Agc || quantity == LevelQuantity::KeyerSpeed || quantity == LevelQuantity::Strength ||
         quantity == LevelQuantity::RawStrength;
}

std::vector<FunctionInfo> served_functions() {
  std::vector<FunctionInfo> functions;
  for (const SwitchDescription& entry : kSwitches) functions.push_back({entry.rigctl_name, entry.which, entry.rigctl_bit});
  // The tuner is not one of the radio's switches, so it carries nullopt, and callers must test
  // `which` before using it.
  functions.push_back({"TUNER", std::nullopt, hamlib::kFuncTuner});
  return functions;
}

std::optional<FunctionInfo> find_function(std::string_view name) {
  for (const FunctionInfo& function : served_functions()) {
    if (function.name == name) return function;
  }
  return std::nullopt;
}

// Meters count as readable, so each served level adds its bit: PREAMP (bit 0) and ATT (bit 1)
// together give 0x3.
std::uint64_t readable_levels() {
  std::uint64_t bits = 0;
  for (const LevelInfo& level : served_levels()) bits |= level.bit;
  return bits;
}

std::uint64_t settable_levels() {
  std::uint64_t bits = 0;
  for (const LevelInfo& level : served_levels()) {
    // Leaves the meters out, so STRENGTH's bit 30 is in the readable mask but not in this one.
    if (is_settable(level.quantity)) bits |= level.bit;
  }
  return bits;
}

// Used for reading and for setting alike, as no function is read-only.
std::uint64_t function_bits() {
  std::uint64_t bits = 0;
  for (const FunctionInfo& function : served_functions()) bits |= function.bit;
  return bits;
}

// The temporary list lives until names_of has returned, which is as long as its pointers are
// needed. Bits in `mask` that no served level has are ignored.
std::vector<std::string_view> level_names_of(std::uint64_t mask) { return names_of(served_levels(), mask); }
std::vector<std::string_view> function_names_of(std::uint64_t mask) { return names_of(served_functions(), mask); }

}  // namespace ondalink::rigctl
