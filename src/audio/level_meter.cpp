/*
 * Reduces blocks of samples to their absolute peaks and converts a peak to decibels, either for
 * one block or over a window of recent ones.
 */
#include "audio/level_meter.hpp"

#include <algorithm>
#include <cmath>

namespace ondalink::audio {
namespace {

float peak_of(std::span<const float> samples) {
  float peak = 0.0f;
  for (const float sample : samples) {
    // NaN and infinite samples are skipped.
    if (std::isfinite(sample)) peak = std::max(peak, std::fabs(sample));
  }
  return peak;
}

float dbfs_of(float peak) {
  // log10(0) is minus infinity. A peak of 0.5 gives about -6 dBFS.
  if (peak <= 0.0f) return kSilenceDbfs;
  return std::max(kSilenceDbfs, 20.0f * std::log10(peak));
}

}  // namespace

float peak_dbfs(std::span<const float> samples) { return dbfs_of(peak_of(samples)); }

void PeakWindow::take(std::span<const float> block) {
  peaks_[next_] = peak_of(block);
  next_ = (next_ + 1) % peaks_.size();
}

float PeakWindow::dbfs() const { return dbfs_of(*std::max_element(peaks_.begin(), peaks_.end())); }

}  // namespace ondalink::audio
