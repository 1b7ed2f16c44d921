#pragma once

namespace ondalink::audio {

// PortAudio open for as long as this lives (it counts its users itself). The sound
// systems it probes as it starts (ALSA's unused plugins, JACK without a server)
// say nothing on standard error.
class PortAudioSession {
 public:
  PortAudioSession();
  ~PortAudioSession();
  PortAudioSession(const PortAudioSession&) = delete;
  PortAudioSession& operator=(const PortAudioSession&) = delete;

  bool ok() const { return ok_; }

 private:
  bool ok_ = false;
};

}  // namespace ondalink::audio
