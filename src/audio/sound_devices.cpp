/*
 * Copies PortAudio's device table into plain values, and picks the radio's card from such a list.
 */
#include "audio/sound_devices.hpp"

#include <portaudio.h>

#include "audio/portaudio_session.hpp"

namespace ondalink::audio {

std::optional<std::vector<SoundDevice>> list_sound_devices() {
  // Keeps PortAudio open while its device records are read; the names are copied out before it
  // ends.
  const PortAudioSession session;
  if (!session.ok()) return std::nullopt;
  const int count = Pa_GetDeviceCount();
  if (count < 0) return std::nullopt;
  std::vector<SoundDevice> devices;
  for (int i = 0; i < count; ++i) {
    const PaDeviceInfo* info = Pa_GetDeviceInfo(i);
    if (!info || !info->name) continue;
    devices.push_back({info->name, info->maxInputChannels, info->maxOutputChannels, info->defaultSampleRate});
  }
  return devices;
}

std::optional<std::string> radio_device(const std::vector<SoundDevice>& devices) {
  for (const SoundDevice& device : devices) {
    // A partial match, but the full name is returned, as AudioCapture::open() compares whole
    // names.
    if (device.inputs > 0 && device.name.find(kRadioDeviceName) != std::string::npos) return device.name;
  }
  return std::nullopt;
}

}  // namespace ondalink::audio
