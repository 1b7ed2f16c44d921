#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/sample_ring.hpp"
#include "recording/sound_file.hpp"

namespace ondalink::recording {

// A retune while recording, for the cue file.
struct CueNote {
  std::int64_t utc = 0;  // seconds since 1970
  std::uint64_t frequency_hz = 0;
  std::string mode;
};

// One recording under way. Its own thread takes the radio's sound from the ring into
// the file, and writes each retune to the cue file beside it (created at the first);
// nobody else ever waits on the disk.
class Recording {
 public:
  // The ring's reader is the recording from now on; `start_utc` is its first sample's time.
  Recording(audio::SampleRing& ring, int sample_rate, std::unique_ptr<SoundFile> file,
            std::filesystem::path cue_path, std::int64_t start_utc);
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // Any thread.
  void note_retune(CueNote note);
  // The sound written so far.
  double seconds() const;
  // Why it stopped by itself (the disk full, the folder gone), once it has.
  std::optional<std::string> failure() const;
  // Takes what is left in the ring and ends the file; true when the file is whole.
  // Further calls say the same.
  bool stop();

 private:
  void run();
  bool take_sound();
  bool write_cues();
  void fail(std::string why);

  audio::SampleRing& ring_;
  const int sample_rate_;
  std::unique_ptr<SoundFile> file_;
  const std::filesystem::path cue_path_;
  const std::int64_t start_utc_;
  std::vector<float> block_;

  mutable std::mutex mutex_;  // the notes and the failure
  std::vector<CueNote> notes_;
  std::optional<std::string> failure_;

  std::atomic<std::uint64_t> samples_written_{0};
  std::atomic<bool> stopping_{false};
  std::optional<bool> whole_;
  std::thread thread_;
};

// "00:01:23\t2026-04-06T03:01:23Z\t7100000\tAM": the time into the recording, the UTC
// time, the frequency in Hz and the mode.
std::string cue_line(std::int64_t start_utc, const CueNote& note);

// "2026-04-06T03:00:00Z".
std::string utc_text(std::int64_t utc);

}  // namespace ondalink::recording
