#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/portaudio_session.hpp"

namespace ondalink::audio {

struct CaptureError {
  enum class Kind : std::uint8_t { NoSoundSystem, DeviceNotFound, CannotOpen };
  Kind kind;
  std::string detail;  // the device's name, or the sound system's word
};

// Records a sound device while it lives, read block by block on the caller's thread,
// which never waits in the sound system. (PortAudio's own callback thread can be left
// looping on an error when the device goes away, and closing the stream then waits
// for it for ever; a read on our thread just fails.)
class AudioCapture {
 public:
  using Opened = std::variant<std::unique_ptr<AudioCapture>, CaptureError>;
  static constexpr std::size_t kBlockFrames = 480;  // 10 ms at 48 kHz

  // `device`: a name list_sound_devices() gave.
  static Opened open(std::string_view device, int sample_rate);
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  enum class Read : std::uint8_t { Block, NotYet, Failed };
  // The next block mixed to mono (full scale 1.0) into `block` when it has come, without
  // waiting for it; Failed once the device has failed or gone, for good.
  Read read_block(std::span<const float>& block);
  int sample_rate() const { return sample_rate_; }
  // Blocks the sound system dropped because they were not read in time.
  std::uint64_t overflows() const { return overflows_; }

 private:
  AudioCapture(int channels, int sample_rate);

  PortAudioSession session_;
  int channels_;
  int sample_rate_;
  std::vector<float> interleaved_;
  std::vector<float> mono_;
  void* stream_ = nullptr;
  bool failed_ = false;
  std::uint64_t overflows_ = 0;
};

}  // namespace ondalink::audio
