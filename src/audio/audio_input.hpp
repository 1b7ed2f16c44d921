#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/level_meter.hpp"
#include "audio/sample_ring.hpp"

namespace ondalink::audio {

// What the audio input is doing, for the window to say.
struct InputStatus {
  enum class State : std::uint8_t { Starting, Running, DeviceMissing, CannotOpen };
  State state = State::Starting;
  std::string device;  // the device in use or looked for
  std::string detail;  // the sound system's word when it cannot open
  bool operator==(const InputStatus&) const = default;
};

// The radio's sound, on a thread of its own ("ondalink-audio"): it reads the device,
// keeps its level, and copies every block to the taps (a recording, the loudspeaker).
// A device that is missing, vanishes or stops sending for kSilentDeviceLimit is looked
// for again every kRetryInterval. Nothing
// here ever waits on the sound system or the disk for its callers.
class AudioInput {
 public:
  static constexpr auto kRetryInterval = std::chrono::seconds(2);
  static constexpr auto kSilentDeviceLimit = std::chrono::seconds(2);

  // `device`: a name from list_sound_devices(), or "" for the radio's own card.
  AudioInput(std::string device, int sample_rate);
  ~AudioInput();
  AudioInput(const AudioInput&) = delete;
  AudioInput& operator=(const AudioInput&) = delete;

  InputStatus status() const;
  // The peak of the last tenth of a second, in dBFS.
  float level_dbfs() const { return level_dbfs_.load(std::memory_order_relaxed); }
  int sample_rate() const { return sample_rate_; }

  // The tap gets a copy of each sample from now on, dropping what it has no room for.
  void add_tap(std::shared_ptr<SampleRing> tap);
  void remove_tap(const SampleRing* tap);

 private:
  void run();
  void set_status(InputStatus status);
  // Sleeps for `duration` unless stopped meanwhile; false once stopped.
  bool pause(std::chrono::milliseconds duration);

  const std::string device_;
  const int sample_rate_;
  PeakWindow level_{10};  // the reading thread's: ten blocks of 10 ms
  std::atomic<float> level_dbfs_;

  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;  // the status and the taps
  std::condition_variable stop_asked_;
  InputStatus status_;
  std::vector<std::shared_ptr<SampleRing>> taps_;

  std::thread thread_;
};

}  // namespace ondalink::audio
