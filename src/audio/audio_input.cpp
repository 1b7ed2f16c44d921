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

constexpr auto kPace = std::chrono::milliseconds(20);

}  // namespace

AudioInput::AudioInput(std::string device, int sample_rate)
    : device_(std::move(device)), sample_rate_(sample_rate), level_dbfs_(kSilenceDbfs), thread_([this] { run(); }) {}

AudioInput::~AudioInput() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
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
  return !stop_asked_.wait_for(lock, duration, [&] { return stopping_; });
}

void AudioInput::run() {
  pthread_setname_np(pthread_self(), "ondalink-audio");
  SampleRing ring(static_cast<std::size_t>(sample_rate_));  // a second of slack
  std::vector<float> block(static_cast<std::size_t>(sample_rate_) / 10);
  std::vector<std::shared_ptr<SampleRing>> taps;
  do {
    std::string device = device_;
    if (device.empty()) {
      const auto devices = list_sound_devices();
      device = devices ? radio_device(*devices).value_or("") : "";
    }
    if (device.empty()) {
      set_status({InputStatus::State::DeviceMissing, std::string(kRadioDeviceName), ""});
      continue;
    }
    auto opened = AudioCapture::open(device, sample_rate_, ring);
    if (auto* error = std::get_if<CaptureError>(&opened)) {
      const bool missing = error->kind == CaptureError::Kind::DeviceNotFound;
      set_status({missing ? InputStatus::State::DeviceMissing : InputStatus::State::CannotOpen, device,
                  missing ? "" : error->detail});
      continue;
    }
    const auto& capture = std::get<std::unique_ptr<AudioCapture>>(opened);
    set_status({InputStatus::State::Running, device, ""});
    while (capture->running() && pause(kPace)) {
      for (std::size_t count; (count = ring.read(block)) > 0;) {
        const std::span<const float> taken = std::span(block).first(count);
        level_dbfs_.store(peak_dbfs(taken), std::memory_order_relaxed);
        {
          const std::lock_guard lock(mutex_);
          taps = taps_;
        }
        for (const auto& tap : taps) tap->write(taken);
      }
    }
    level_dbfs_.store(kSilenceDbfs, std::memory_order_relaxed);
    // Gone from under us: unplugged, or the sound system failing.
    set_status({InputStatus::State::DeviceMissing, device, ""});
  } while (pause(kRetryInterval));
}

}  // namespace ondalink::audio
