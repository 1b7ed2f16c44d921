#pragma once

#include <span>

namespace ondalink::audio {

// The quietest level shown, and what silence reads as.
inline constexpr float kSilenceDbfs = -90.0f;

// The peak of a block of samples (full scale = 1.0) in dB below full scale, no lower
// than kSilenceDbfs; a sample beyond full scale reads above 0.
float peak_dbfs(std::span<const float> samples);

}  // namespace ondalink::audio
