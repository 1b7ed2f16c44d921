#pragma once

#include <cstdint>

// Numbers of Hamlib's public interface that travel in the rigctld text protocol.
namespace ondalink::rigctl::hamlib {

// rmode_t bits.
inline constexpr std::uint64_t kModeAm = 1ull << 0;
inline constexpr std::uint64_t kModeCw = 1ull << 1;
inline constexpr std::uint64_t kModeUsb = 1ull << 2;
inline constexpr std::uint64_t kModeLsb = 1ull << 3;
inline constexpr std::uint64_t kModeFm = 1ull << 5;
inline constexpr std::uint64_t kModePktLsb = 1ull << 10;
inline constexpr std::uint64_t kModePktUsb = 1ull << 11;
inline constexpr std::uint64_t kModePktFm = 1ull << 12;
inline constexpr std::uint64_t kModePktAm = 1ull << 22;

// vfo_t bits and antenna bits.
inline constexpr std::uint32_t kVfoA = 1u << 0;
inline constexpr std::uint32_t kVfoB = 1u << 1;
inline constexpr std::uint32_t kAnt1 = 1u << 0;

// setting_t bits of the levels and functions beside the radio's levels (LevelDescription::rigctl_bit).
inline constexpr std::uint64_t kLevelPreamp = 1ull << 0;
inline constexpr std::uint64_t kLevelAtt = 1ull << 1;
inline constexpr std::uint64_t kLevelKeySpeed = 1ull << 14;
inline constexpr std::uint64_t kLevelAgc = 1ull << 17;
inline constexpr std::uint64_t kLevelRawStrength = 1ull << 26;
inline constexpr std::uint64_t kLevelSwr = 1ull << 28;
inline constexpr std::uint64_t kLevelAlc = 1ull << 29;
inline constexpr std::uint64_t kLevelStrength = 1ull << 30;
inline constexpr std::uint64_t kLevelRfPowerMeter = 1ull << 32;
inline constexpr std::uint64_t kLevelCompMeter = 1ull << 33;
inline constexpr std::uint64_t kLevelVdMeter = 1ull << 34;
inline constexpr std::uint64_t kLevelIdMeter = 1ull << 35;
inline constexpr std::uint64_t kLevelRfPowerMeterWatts = 1ull << 39;
inline constexpr std::uint64_t kFuncTuner = 1ull << 30;

// enum agc_level_e values for the three IC-7300 settings.
inline constexpr int kAgcFast = 2;
inline constexpr int kAgcSlow = 3;
inline constexpr int kAgcMedium = 5;

inline constexpr int kPttTypeRig = 1;
inline constexpr int kModelIc7300 = 3073;

}  // namespace ondalink::rigctl::hamlib
