#include "audio/portaudio_session.hpp"

#include <alsa/asoundlib.h>
#include <fcntl.h>
#include <portaudio.h>
#include <unistd.h>

#include <cstdlib>
#include <mutex>

namespace ondalink::audio {
namespace {

void ignore_alsa_error(const char*, int, const char*, int, const char*, ...) {}

std::mutex g_starting;

// PortAudio's JACK support asks for a JACK server as it starts, and JACK's library
// writes its failure to find one on standard error, past any hook. Standard error is
// pointed at /dev/null for that moment only.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::dup(STDERR_FILENO)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace

PortAudioSession::PortAudioSession() {
  const std::lock_guard lock(g_starting);
  snd_lib_error_set_handler(ignore_alsa_error);
  // An operator's own choice wins.
  setenv("JACK_NO_START_SERVER", "1", 0);
  const QuietStandardError quiet;
  ok_ = Pa_Initialize() == paNoError;
}

PortAudioSession::~PortAudioSession() {
  if (ok_) Pa_Terminate();
}

}  // namespace ondalink::audio
