#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <variant>

#include "recording/recording_name.hpp"

namespace ondalink::recording {

// What a recording's file says of itself.
struct RecordingTags {
  std::uint64_t frequency_hz = 0;
  std::string mode;      // "AM", "USB-D"...
  std::string station;   // "" when none
  std::string language;  // the schedule's code, "" when none
  std::string target;    // the schedule's area, "" when none
  std::string start_utc;  // "2026-04-06T03:00:00Z"
  std::string software;   // "Ondalink 14.50.1"
};

inline constexpr int kOpusBitrate = 24'000;  // bits a second, mono

// A recording's file, written as the sound comes. A write or a finish that fails
// leaves what was written before it readable, and every later call fails at once.
class SoundFile {
 public:
  virtual ~SoundFile() = default;
  // Mono samples, full scale 1.0.
  virtual bool write(std::span<const float> samples) = 0;
  // Ends the file; it is whole once this returns true.
  virtual bool finish() = 0;
};

using OpenedSoundFile = std::variant<std::unique_ptr<SoundFile>, std::string>;

// Creates `path` (never replacing a file already there) as Ogg Opus at kOpusBitrate,
// FLAC or 16-bit WAV at `sample_rate`, tagged; or says why it cannot.
OpenedSoundFile create_sound_file(const std::filesystem::path& path, RecordFormat format, int sample_rate,
                                  const RecordingTags& tags);

}  // namespace ondalink::recording
