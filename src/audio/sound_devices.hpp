#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalink::audio {

struct SoundDevice {
  std::string name;  // what AudioCapture::open() takes
  int inputs = 0;    // channels it can record
  int outputs = 0;   // channels it can play
  double default_rate = 0.0;
};

// The IC-7300's own USB sound card has this in its name.
inline constexpr std::string_view kRadioDeviceName = "USB Audio CODEC";

// The devices the system offers, in its order; nothing when it could not be asked.
std::optional<std::vector<SoundDevice>> list_sound_devices();

// The radio's sound card among `devices`, when it is there and can record.
std::optional<std::string> radio_device(const std::vector<SoundDevice>& devices);

}  // namespace ondalink::audio
