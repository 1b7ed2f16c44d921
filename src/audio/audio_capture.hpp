#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/portaudio_session.hpp"
#include "audio/sample_ring.hpp"

namespace ondalink::audio {

struct CaptureError {
  enum class Kind : std::uint8_t { NoSoundSystem, DeviceNotFound, CannotOpen };
  Kind kind;
  std::string detail;  // the device's name, or the sound system's word
};

// Records a sound device while it lives: the sound system's own thread mixes each
// block to mono and writes it into the ring, without ever waiting.
class AudioCapture {
 public:
  using Opened = std::variant<std::unique_ptr<AudioCapture>, CaptureError>;

  // `device`: a name list_sound_devices() gave. `ring` must outlive the capture.
  static Opened open(std::string_view device, int sample_rate, SampleRing& ring);
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // False once the device has stopped by itself: unplugged, or failing.
  bool running() const;
  int sample_rate() const { return sample_rate_; }
  // Blocks the sound system says it dropped before they reached us.
  std::uint64_t device_overflows() const { return device_overflows_.load(std::memory_order_relaxed); }

 private:
  friend struct CaptureCallback;  // the sound system's thread, in audio_capture.cpp

  AudioCapture(SampleRing& ring, int channels, int sample_rate);
  void take_block(const float* interleaved, unsigned long frames, bool device_overflowed);

  PortAudioSession session_;
  SampleRing& ring_;
  int channels_;
  int sample_rate_;
  std::vector<float> mono_;  // sized once: the callback never allocates
  void* stream_ = nullptr;
  std::atomic<std::uint64_t> device_overflows_{0};
};

}  // namespace ondalink::audio
