#pragma once

#include <cstddef>
#include <span>

namespace ondalink::test_support {

// The pitch of a steady tone from its zero crossings, in Hz.
inline double zero_crossing_pitch_hz(std::span<const float> samples, int sample_rate) {
  if (samples.size() < 2) return 0.0;
  int crossings = 0;
  for (std::size_t i = 1; i < samples.size(); ++i) crossings += (samples[i - 1] < 0.0f) != (samples[i] < 0.0f);
  return crossings / 2.0 / (static_cast<double>(samples.size()) / sample_rate);
}

}  // namespace ondalink::test_support
