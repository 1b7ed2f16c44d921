/*
 * One thread runs a loop that finds the device, opens it, and passes each block to the level meter
 * and the taps until the device fails or a stop is asked. Every failure sets a status and leads to
 * the pause before the next try. The mutex guards the status and the tap list shared with callers,
 * while the level is an atomic.
 */
#include "audio/audio_input.hpp"

#include <pthread.h>

#include <algorithm>
#include <optional>
#include <variant>

#include "audio/audio_capture.hpp"
#include "audio/level_meter.hpp"
#include "audio/sound_devices.hpp"

namespace ondalink::audio {
namespace {

constexpr auto kPace = std::chrono::milliseconds(10);

}  // namespace

// thread_ is declared last in the class, so all the members run() uses exist before it starts.
AudioInput::AudioInput(std::string device, int sample_rate)
    : device_(std::move(device)), sample_rate_(sample_rate), level_dbfs_(kSilenceDbfs), thread_([this] { run(); }) {}

AudioInput::~AudioInput() {
  {
    const std::lock_guard lock(mutex_);
    // Set under the mutex so that pause() cannot test the flag, miss the notification and then
    // sleep its full time.
    stopping_.store(true);
  }
  stop_asked_.notify_all();
  thread_.join();
}

InputStatus AudioInput::status() const {
  const std::lock_guard lock(mutex_);
  return status_;
}

void AudioInput::add_tap(std::shared_ptr<SampleRing> tap) {
  const std::lock_guard lock(mutex_);
  taps_.push_back(std::move(tap));
}

void AudioInput::remove_tap(const SampleRing* tap) {
  const std::lock_guard lock(mutex_);
  std::erase_if(taps_, [&](const auto& t) { return t.get() == tap; });
}

void AudioInput::set_status(InputStatus status) {
  const std::lock_guard lock(mutex_);
  status_ = std::move(status);
}

bool AudioInput::pause(std::chrono::milliseconds duration) {
  std::unique_lock lock(mutex_);
  // The wait releases the mutex, so status() and the tap calls go on meanwhile.
  return !stop_asked_.wait_for(lock, duration, [&] { return stopping_.load(); });
}

void AudioInput::run() {
  pthread_setname_np(pthread_self(), "ondalink-audio");
  std::vector<std::shared_ptr<SampleRing>> taps;
  // A continue in this loop jumps to the condition at the bottom, so failed tries also pause, and
  // a stop ends the loop there.
  do {
    std::string device = device_;
    // Looked up afresh on each try, so a card plugged in later is found.
    if (device.empty()) {
      const auto devices = list_sound_devices();
      device = devices ? radio_device(*devices).value_or("") : "";
    }
    if (device.empty()) {
      set_status({InputStatus::State::DeviceMissing, std::string(kRadioDeviceName), ""});
      continue;
    }
    auto opened = AudioCapture::open(device, sample_rate_);
    if (auto* error = std::get_if<CaptureError>(&opened)) {
      const bool missing = error->kind == CaptureError::Kind::DeviceNotFound;
      set_status({missing ? InputStatus::State::DeviceMissing : InputStatus::State::CannotOpen, device,
                  missing ? "" : error->detail});
      continue;
    }
    // The capture belongs to this pass of the loop, so the device is closed before the retry
    // pause.
    const auto& capture = std::get<std::unique_ptr<AudioCapture>>(opened);
    set_status({InputStatus::State::Running, device, ""});
    auto heard_at = std::chrono::steady_clock::now();
    while (!stopping_.load()) {
      std::span<const float> block;
      const AudioCapture::Read read = capture->read_block(block);
      if (read == AudioCapture::Read::Failed) break;
      if (read == AudioCapture::Read::NotYet) {
        // A card streams without end: one that falls silent for this long has gone.
        if (std::chrono::steady_clock::now() - heard_at > kSilentDeviceLimit) break;
        pause(kPace);
        continue;
      }
      heard_at = std::chrono::steady_clock::now();
      level_.take(block);
      level_dbfs_.store(level_.dbfs(), std::memory_order_relaxed);
      {
        // Copying the list lets the writes below run without the lock. A tap removed meanwhile may
        // still get this block; the shared pointer keeps it alive.
        const std::lock_guard lock(mutex_);
        taps = taps_;
      }
      for (const auto& tap : taps) tap->write(block);
    }
    // Otherwise the last level would stay on show while no sound comes in.
    level_dbfs_.store(kSilenceDbfs, std::memory_order_relaxed);
    if (stopping_.load()) return;
    // Gone from under us: unplugged, or the sound system failing.
    set_status({InputStatus::State::DeviceMissing, device, ""});
  } while (pause(kRetryInterval));
}

}  // namespace ondalink::audio
