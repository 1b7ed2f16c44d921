#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "radio/mode.hpp"

namespace ondalink::recording {

enum class RecordFormat : std::uint8_t { Opus, Flac, Wav };

// "opus", "flac", "wav": the setting's values and the files' extensions.
std::string_view format_text(RecordFormat format);

// What a recording's file is named after.
struct RecordingLabel {
  std::int64_t start_utc = 0;  // seconds since 1970
  std::uint64_t frequency_hz = 0;
  Mode mode = Mode::Am;
  bool data = false;
  std::string_view station;  // "" when the schedule has none on the air near the frequency
};

// "2026-04-06_0300Z_9420kHz_AM_Voice_of_Greece.opus". The station's name comes from the
// schedule, so it is cut to letters, digits, '-' and '.' (the rest become one '_'),
// at most kMaxStationBytes long, and it can never name a folder or climb out of one.
std::string recording_file_name(const RecordingLabel& label, RecordFormat format);

inline constexpr std::size_t kMaxStationBytes = 60;

// The station's part of a file name as above; "" when nothing of it is left.
std::string file_name_part(std::string_view station);

}  // namespace ondalink::recording
