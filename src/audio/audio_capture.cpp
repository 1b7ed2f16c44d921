#include "audio/audio_capture.hpp"

#include <portaudio.h>

#include <algorithm>
#include <optional>
#include <span>

namespace ondalink::audio {
namespace {

constexpr unsigned long kFramesPerBlock = 480;  // 10 ms at 48 kHz
constexpr int kMostChannels = 2;

std::optional<PaDeviceIndex> device_index(std::string_view name) {
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (info && info->name && name == info->name && info->maxInputChannels > 0) return i;
  }
  return std::nullopt;
}

}  // namespace

struct CaptureCallback {
  static int on_block(const void* input, void*, unsigned long frames, const PaStreamCallbackTimeInfo*,
                      PaStreamCallbackFlags flags, void* self) {
    static_cast<AudioCapture*>(self)->take_block(static_cast<const float*>(input), frames,
                                                  (flags & paInputOverflow) != 0);
    return paContinue;
  }
};

AudioCapture::AudioCapture(SampleRing& ring, int channels, int sample_rate)
    : ring_(ring), channels_(channels), sample_rate_(sample_rate), mono_(kFramesPerBlock) {}

AudioCapture::Opened AudioCapture::open(std::string_view device, int sample_rate, SampleRing& ring) {
  // The session starts before the device is looked for, and the capture keeps it.
  std::unique_ptr<AudioCapture> capture(new AudioCapture(ring, 1, sample_rate));
  if (!capture->session_.ok()) return CaptureError{CaptureError::Kind::NoSoundSystem, "PortAudio"};
  const auto index = device_index(device);
  if (!index) return CaptureError{CaptureError::Kind::DeviceNotFound, std::string(device)};
  const PaDeviceInfo* info = Pa_GetDeviceInfo(*index);
  capture->channels_ = std::min(info->maxInputChannels, kMostChannels);
  const PaStreamParameters input{*index, capture->channels_, paFloat32, info->defaultLowInputLatency, nullptr};
  PaStream* stream = nullptr;
  PaError error = Pa_OpenStream(&stream, &input, nullptr, sample_rate, kFramesPerBlock, paNoFlag,
                                &CaptureCallback::on_block, capture.get());
  if (error == paNoError) {
    capture->stream_ = stream;
    error = Pa_StartStream(stream);
  }
  if (error != paNoError) return CaptureError{CaptureError::Kind::CannotOpen, Pa_GetErrorText(error)};
  return capture;
}

AudioCapture::~AudioCapture() {
  if (!stream_) return;
  Pa_AbortStream(stream_);
  Pa_CloseStream(stream_);
}

bool AudioCapture::running() const { return stream_ && Pa_IsStreamActive(stream_) == 1; }

void AudioCapture::take_block(const float* interleaved, unsigned long frames, bool device_overflowed) {
  if (device_overflowed) device_overflows_.fetch_add(1, std::memory_order_relaxed);
  if (!interleaved) return;
  while (frames > 0) {
    const std::size_t count = std::min<std::size_t>(frames, mono_.size());
    for (std::size_t i = 0; i < count; ++i) {
      float sum = 0.0f;
      for (int c = 0; c < channels_; ++c) sum += interleaved[i * static_cast<std::size_t>(channels_) + c];
      mono_[i] = sum / static_cast<float>(channels_);
    }
    ring_.write(std::span(mono_).first(count));
    interleaved += count * static_cast<std::size_t>(channels_);
    frames -= count;
  }
}

}  // namespace ondalink::audio
