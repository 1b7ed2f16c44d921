/*
 * Moves sound from a sample ring into a file on a thread of its own, and writes a cue line for
 * each retune. The thread repeats rounds of draining the ring and then the queued notes, until
 * stop() raises a flag or a write fails. The notes and the failure are shared under a mutex, the
 * sample count and the stop flag as atomics. The sound file belongs to the thread until stop() has
 * joined it.
 */
#include "recording/recording.hpp"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace ondalink::recording {
namespace {

constexpr auto kPace = std::chrono::milliseconds(20);

}  // namespace

std::string utc_text(std::int64_t utc) {
  using namespace std::chrono;
  const sys_seconds instant{seconds{utc}};
  const year_month_day date{floor<days>(instant)};
  // floor rounds towards the past, so the time of day stays positive before 1970 too: -1 is
  // 23:59:59 on 1969-12-31.
  const hh_mm_ss time{instant - floor<days>(instant)};
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                static_cast<int>(time.seconds().count()));
  return text;
}

std::string cue_line(std::int64_t start_utc, const CueNote& note) {
  // A note from before the start counts as 00:00:00 into the recording, while its UTC column keeps
  // the real time.
  const std::int64_t into = std::max<std::int64_t>(0, note.utc - start_utc);
  char elapsed[32];
  std::snprintf(elapsed, sizeof elapsed, "%02lld:%02lld:%02lld", static_cast<long long>(into / 3600),
                static_cast<long long>(into / 60 % 60), static_cast<long long>(into % 60));
  return std::string(elapsed) + "\t" + utc_text(note.utc) + "\t" + std::to_string(note.frequency_hz) + "\t" +
         note.mode + "\n";
}

// The thread starts in the last initializer, and thread_ is declared last, so run() finds all
// other members ready. The block holds a tenth of a second: 4800 samples at 48000 Hz.
Recording::Recording(audio::SampleRing& ring, int sample_rate, std::unique_ptr<SoundFile> file,
                     std::filesystem::path cue_path, std::int64_t start_utc)
    : ring_(ring),
      sample_rate_(sample_rate),
      file_(std::move(file)),
      cue_path_(std::move(cue_path)),
      start_utc_(start_utc),
      block_(static_cast<std::size_t>(sample_rate) / 10),
      thread_([this] { run(); }) {}

// The thread uses the members, so it must be joined before they are destroyed.
Recording::~Recording() { stop(); }

void Recording::note_retune(CueNote note) {
  const std::lock_guard lock(mutex_);
  notes_.push_back(std::move(note));
}

double Recording::seconds() const {
  return static_cast<double>(samples_written_.load(std::memory_order_relaxed)) / sample_rate_;
}

std::optional<std::string> Recording::failure() const {
  const std::lock_guard lock(mutex_);
  return failure_;
}

bool Recording::stop() {
  // The cached answer keeps a second call from finishing the file twice. It has no lock, so calls
  // must not overlap.
  if (whole_) return *whole_;
  stopping_.store(true);
  if (thread_.joinable()) thread_.join();
  // The thread has ended: the file is ours alone now.
  const bool failed = failure().has_value();
  // After a failure finish() is not called, and the answer is false.
  whole_ = !failed && file_->finish();
  if (!failed && !*whole_) fail("the file could not be ended");
  return *whole_;
}

void Recording::fail(std::string why) {
  const std::lock_guard lock(mutex_);
  // The first failure is kept, as later ones may only follow from it.
  if (!failure_) failure_ = std::move(why);
}

void Recording::run() {
  for (;;) {
    // Read before the round, not after it: sound and notes queued before the stop request are then
    // still taken by one last full round.
    const bool last_round = stopping_.load();
    if (!take_sound() || !write_cues()) return;
    if (last_round) return;
    std::this_thread::sleep_for(kPace);
  }
}

bool Recording::take_sound() {
  for (std::size_t count; (count = ring_.read(block_)) > 0;) {
    if (!file_->write(std::span(block_).first(count))) {
      fail("the sound could not be written (disk full?)");
      return false;
    }
    samples_written_.fetch_add(count, std::memory_order_relaxed);
  }
  return true;
}

bool Recording::write_cues() {
  std::vector<CueNote> notes;
  {
    const std::lock_guard lock(mutex_);
    // Swapping keeps the lock short; the disk is written without it, so note_retune() does not
    // wait for the file.
    notes.swap(notes_);
  }
  if (notes.empty()) return true;
  std::ofstream cue(cue_path_, std::ios::app);
  for (const CueNote& note : notes) cue << cue_line(start_utc_, note);
  cue.flush();
  // Checked after the flush, since buffered text may only fail to be written there.
  if (!cue) {
    fail("the cue file could not be written");
    return false;
  }
  return true;
}

}  // namespace ondalink::recording
