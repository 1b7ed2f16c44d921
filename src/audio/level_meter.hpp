#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace ondalink::audio {

// The quietest level shown, and what silence reads as.
inline constexpr float kSilenceDbfs = -90.0f;

// The peak of a block of samples (full scale = 1.0) in dB below full scale, no lower
// than kSilenceDbfs; a sample beyond full scale reads above 0.
float peak_dbfs(std::span<const float> samples);

// The peak over the last few blocks taken, for a level bar that neither flickers nor lags.
class PeakWindow {
 public:
  explicit PeakWindow(std::size_t blocks) : peaks_(blocks, 0.0f) {}
  void take(std::span<const float> block);
  float dbfs() const;

 private:
  std::vector<float> peaks_;  // each block's peak, as a fraction of full scale
  std::size_t next_ = 0;
};

}  // namespace ondalink::audio
