/*
 * Opens a named PortAudio input and delivers its sound as mono blocks. open() builds the object in
 * stages, so a failure at any of them destroys it and releases what had been acquired. The caller
 * then polls read_block(), which asks how many frames are waiting before it reads.
 */
#include "audio/audio_capture.hpp"

#include <portaudio.h>

#include <algorithm>

namespace ondalink::audio {
namespace {

constexpr int kMostChannels = 2;

std::optional<PaDeviceIndex> device_index(std::string_view name) {
  const int count = Pa_GetDeviceCount();
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    // The name must match exactly; among devices of the same name the first that can record wins.
    if (info && info->name && name == info->name && info->maxInputChannels > 0) return i;
  }
  return std::nullopt;
}

}  // namespace

AudioCapture::AudioCapture(int channels, int sample_rate)
    : channels_(channels), sample_rate_(sample_rate), mono_(kBlockFrames) {}

AudioCapture::Opened AudioCapture::open(std::string_view device, int sample_rate) {
  // The session starts before the device is looked for, and the capture keeps it.
  std::unique_ptr<AudioCapture> capture(new AudioCapture(1, sample_rate));
  if (!capture->session_.ok()) return CaptureError{CaptureError::Kind::NoSoundSystem, "PortAudio"};
  const auto index = device_index(device);
  if (!index) return CaptureError{CaptureError::Kind::DeviceNotFound, std::string(device)};
  const PaDeviceInfo* info = Pa_GetDeviceInfo(*index);
  // Replaces the constructor's provisional 1: a card with 8 inputs is opened with 2, a mono one
  // with 1.
  capture->channels_ = std::min(info->maxInputChannels, kMostChannels);
  capture->interleaved_.resize(kBlockFrames * static_cast<std::size_t>(capture->channels_));
  const PaStreamParameters input{*index, capture->channels_, paFloat32, info->defaultLowInputLatency, nullptr};
  PaStream* stream = nullptr;
  // With no callback given, PortAudio uses its blocking read interface.
  PaError error = Pa_OpenStream(&stream, &input, nullptr, sample_rate, kBlockFrames, paNoFlag, nullptr, nullptr);
  if (error == paNoError) {
    // Stored before the start, so that the destructor closes the stream even if starting fails.
    capture->stream_ = stream;
    error = Pa_StartStream(stream);
  }
  if (error != paNoError) return CaptureError{CaptureError::Kind::CannotOpen, Pa_GetErrorText(error)};
  return capture;
}

// The stream is closed here, before session_ is destroyed and ends PortAudio.
AudioCapture::~AudioCapture() {
  if (!stream_) return;
  Pa_AbortStream(stream_);
  Pa_CloseStream(stream_);
}

AudioCapture::Read AudioCapture::read_block(std::span<const float>& block) {
  if (failed_) return Read::Failed;
  const long available = Pa_GetStreamReadAvailable(stream_);
  // Negative values are error codes; the cast below would make them look like a huge frame count.
  if (available < 0) {
    failed_ = true;
    return Read::Failed;
  }
  if (static_cast<unsigned long>(available) < kBlockFrames) return Read::NotYet;
  const PaError error = Pa_ReadStream(stream_, interleaved_.data(), kBlockFrames);
  if (error == paInputOverflowed) {
    ++overflows_;  // the block read is still whole
  } else if (error != paNoError) {
    failed_ = true;
    return Read::Failed;
  }
  for (std::size_t i = 0; i < kBlockFrames; ++i) {
    float sum = 0.0f;
    for (int c = 0; c < channels_; ++c) sum += interleaved_[i * static_cast<std::size_t>(channels_) + static_cast<std::size_t>(c)];
    // The average, not the sum, keeps full scale at 1.0: 0.5 and 0.3 give 0.4.
    mono_[i] = sum / static_cast<float>(channels_);
  }
  // A view of mono_, overwritten by the next block read.
  block = mono_;
  return Read::Block;
}

}  // namespace ondalink::audio
