#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "radio/mode.hpp"
#include "sim_scope.hpp"

namespace ondalink::sim {

// What the virtual radio's receiver puts out on its USB sound card, 48 000 samples a
// second: band noise, and each broadcast on the air within the passband. In AM a
// broadcast is heard as a steady tone whose pitch tells which it is
// (station_pitch_hz); in the other modes as the beat of its carrier against the dial.
class SimSound {
 public:
  static constexpr int kRate = 48'000;
  static constexpr double kNoiseLevel = 0.01;  // -40 dBFS
  static constexpr double kStationLevel = 0.3;
  static constexpr std::uint32_t kPassbandHz = 3'000;

  // The tone that names a broadcast: 400 Hz plus 100 Hz a kHz, from the last digit of its
  // frequency in kHz (9 420 kHz: 400 Hz, 9 425 kHz: 900 Hz).
  static double station_pitch_hz(std::uint64_t carrier_hz);

  // The next samples for a receiver tuned to `tuned_hz` in `mode`, with these carriers on the air.
  void fill(std::span<float> out, std::uint64_t tuned_hz, Mode mode, const std::vector<SimScope::Carrier>& carriers);

 private:
  std::uint64_t sample_ = 0;  // samples made so far: the tones' phase
  std::uint32_t noise_state_ = 0x12345678;
};

}  // namespace ondalink::sim
