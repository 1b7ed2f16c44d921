/*
 * Makes the receiver's sound by adding a sine for each carrier heard at the present dial and mode
 * to pseudo-random noise. The audible pitches are worked out once per call, then the samples are
 * summed from them; the sample count and noise state carry over between calls.
 */
#include "sim_sound.hpp"

#include <cmath>
#include <numbers>

namespace ondalink::sim {
namespace {

// The pitch a carrier is heard at, or nothing when it is outside the passband.
double heard_pitch_hz(std::uint64_t carrier_hz, std::uint64_t tuned_hz, Mode mode) {
  // Converted before subtracting, as the unsigned difference would wrap for a carrier below the
  // dial.
  const double offset = static_cast<double>(carrier_hz) - static_cast<double>(tuned_hz);
  if (std::fabs(offset) > SimSound::kPassbandHz) return 0.0;
  switch (mode) {
    case Mode::Am:
    case Mode::Fm: return SimSound::station_pitch_hz(carrier_hz);
    // Zero stands for silence, so a carrier exactly on the dial gives no tone.
    case Mode::Usb: return offset > 0.0 ? offset : 0.0;
    case Mode::Lsb: return offset < 0.0 ? -offset : 0.0;
    case Mode::Cw: return std::fabs(offset);
  }
  return 0.0;
}

}  // namespace

double SimSound::station_pitch_hz(std::uint64_t carrier_hz) {
  return 400.0 + 100.0 * static_cast<double>(carrier_hz / 1000 % 10);
}

void SimSound::fill(std::span<float> out, std::uint64_t tuned_hz, Mode mode,
                    const std::vector<SimScope::Carrier>& carriers) {
  std::vector<double> pitches;
  for (const SimScope::Carrier& carrier : carriers) {
    const double pitch = heard_pitch_hz(carrier.hz, tuned_hz, mode);
    if (pitch > 0.0) pitches.push_back(pitch);
  }
  for (float& value : out) {
    noise_state_ = noise_state_ * 1'664'525u + 1'013'904'223u;
    // The top 24 bits, divided by 2^23 and less 1, lie from -1 up to just under 1.
    double sample = kNoiseLevel * (static_cast<double>(noise_state_ >> 8) / (1u << 23) - 1.0);
    // Counting on across calls keeps the tones free of jumps between blocks.
    const double t = static_cast<double>(sample_++) / kRate;
    for (const double pitch : pitches) sample += kStationLevel * std::sin(2.0 * std::numbers::pi * pitch * t);
    value = static_cast<float>(sample);
  }
}

}  // namespace ondalink::sim
