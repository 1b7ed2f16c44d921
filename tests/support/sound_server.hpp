#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>

#include "support/child_process.hpp"
#include "support/outcome.hpp"

namespace ondalink::test_support {

// A private PulseAudio server, as a desktop has one, with one source standing for the
// radio's USB sound card: whatever is written into its pipe (16-bit mono at
// kSourceRate) is what recording from it hears. Programs reach it through ALSA's
// "pulse" device once PULSE_SERVER names it (environment()).
class SoundServer {
 public:
  static constexpr int kSourceRate = 48'000;
  // In `directory`, which must outlive it. A missing pulseaudio is said as such, so a test can skip.
  static Outcome<SoundServer> start(const std::filesystem::path& directory);

  SoundServer(SoundServer&&) = default;
  SoundServer& operator=(SoundServer&&) = default;

  // What PULSE_SERVER takes: "unix:" and the server's socket.
  std::string server_address() const;
  // The pipe the source reads: write 16-bit little-endian mono samples to it.
  const std::filesystem::path& source_pipe() const { return pipe_; }

 private:
  SoundServer(ChildProcess daemon, std::filesystem::path directory);

  ChildProcess daemon_;
  std::filesystem::path directory_;
  std::filesystem::path pipe_;
};

// Writes a sine of `hz` (or silence at 0) at `amplitude` of full scale into `pipe` at
// the real pace of kSourceRate for `duration`; returns false when the pipe would not open.
bool play_tone(const std::filesystem::path& pipe, double hz, double amplitude, std::chrono::milliseconds duration);

}  // namespace ondalink::test_support
