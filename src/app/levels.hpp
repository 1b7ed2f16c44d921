#pragma once

#include <cstdint>

namespace ondalink {

// The nine 0-255 levels the operator sets with a fader.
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
};

// A level as a whole percentage of 255, halves away from zero: 128 is 50 %.
int level_percent(std::uint8_t value);
// The level nearest to a whole percentage (clamped to 0..100).
std::uint8_t level_of_percent(int percent);

}  // namespace ondalink
