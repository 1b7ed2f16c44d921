#include "audio/level_meter.hpp"

#include <algorithm>
#include <cmath>

namespace ondalink::audio {

float peak_dbfs(std::span<const float> samples) {
  float peak = 0.0f;
  for (const float sample : samples) {
    if (std::isfinite(sample)) peak = std::max(peak, std::fabs(sample));
  }
  if (peak <= 0.0f) return kSilenceDbfs;
  return std::max(kSilenceDbfs, 20.0f * std::log10(peak));
}

}  // namespace ondalink::audio
