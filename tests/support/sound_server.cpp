/*
 * Runs a PulseAudio daemon confined to one directory and feeds its recording source through a
 * named pipe. Starting writes a server script, spawns the daemon and waits until its socket and
 * pipe exist; the resulting object keeps the process and the paths. Tones are then written to the
 * pipe at playing speed, so a recorder hears them as live sound.
 */
#include "support/sound_server.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <numbers>
#include <sstream>
#include <thread>
#include <vector>

#include "support/polling.hpp"

namespace ondalink::test_support {
namespace {

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// pipe_ is built from the member directory_, not the moved-from parameter, so directory_ has to
// stay declared before pipe_.
SoundServer::SoundServer(ChildProcess daemon, std::filesystem::path directory)
    : daemon_(std::move(daemon)), directory_(std::move(directory)), pipe_(directory_ / "radio.pipe") {}

Outcome<SoundServer> SoundServer::start(const std::filesystem::path& directory) {
  const auto program = find_on_path("pulseaudio");
  if (!program) return Failure{"pulseaudio is not installed (scripts/setup.sh test installs it)", true};
  const std::filesystem::path socket = directory / "native";
  const std::filesystem::path pipe = directory / "radio.pipe";
  const std::filesystem::path script = directory / "server.pa";
  // A server started before in the same place may have left its socket and pipe.
  std::error_code ignored;
  // Readiness is judged below by these two files existing, so leftovers would make a server look
  // ready before it is.
  std::filesystem::remove(socket, ignored);
  std::filesystem::remove(pipe, ignored);
  // The stream is a temporary, so the script is flushed and closed at the end of this statement,
  // before the daemon reads it.
  std::ofstream(script) << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << socket.string() << "\n"
                        << "load-module module-pipe-source source_name=radio file=" << pipe.string()
                        << " format=s16le rate=" << kSourceRate
                        << " channels=1 source_properties=device.description=USB_Audio_CODEC\n"
                        << "load-module module-null-sink sink_name=speakers\n"
                        << "set-default-source radio\n"
                        << "set-default-sink speakers\n";
  const std::filesystem::path log = directory / "pulseaudio.log";
  auto daemon = ChildProcess::spawn({
      .argv = {program->string(), "-n", "--daemonize=no", "--exit-idle-time=-1", "--disallow-exit",
               "--disable-shm=yes", "-F", script.string()},
      .environment = {"HOME=" + directory.string(), "XDG_RUNTIME_DIR=" + directory.string(),
                      "PULSE_RUNTIME_PATH=" + (directory / "runtime").string(),
                      "PULSE_STATE_PATH=" + (directory / "state").string()},
      .working_directory = directory,
      .stdout_path = log,
      .stderr_path = log,
      .inherited_fds = {},
  });
  if (!daemon) return daemon.error();
  const bool ready = poll_until(std::chrono::seconds(10), [&] {
    return std::filesystem::exists(socket) && std::filesystem::exists(pipe);
  });
  // Both files existing is not enough: a result from the daemon's poll() also counts as a failed
  // start, and the log becomes the message.
  if (!ready || daemon->poll()) return Failure{"pulseaudio did not start: " + read_file(log)};
  return SoundServer(std::move(*daemon), directory);
}

std::string SoundServer::server_address() const { return "unix:" + (directory_ / "native").string(); }

bool play_tone(const std::filesystem::path& pipe, double hz, double amplitude, std::chrono::milliseconds duration) {
  // Opening a FIFO for writing blocks until some process has it open for reading.
  const int fd = ::open(pipe.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  constexpr std::size_t kBlock = SoundServer::kSourceRate / 100;  // 10 ms
  // 250 ms gives 12000 samples, or 25 blocks of 480. Only whole blocks are written, so 255 ms
  // (12240 samples) takes 26.
  const std::size_t total = static_cast<std::size_t>(duration.count()) * SoundServer::kSourceRate / 1000;
  std::vector<std::int16_t> block(kBlock);
  const auto began = std::chrono::steady_clock::now();
  bool written = true;
  for (std::size_t done = 0; done < total && written; done += kBlock) {
    for (std::size_t i = 0; i < kBlock; ++i) {
      // Time counts from the start of the tone, not of the block, which keeps the sine continuous
      // across block borders.
      const double t = static_cast<double>(done + i) / SoundServer::kSourceRate;
      block[i] = static_cast<std::int16_t>(std::lround(32767.0 * amplitude * std::sin(2.0 * std::numbers::pi * hz * t)));
    }
    const auto bytes = static_cast<ssize_t>(block.size() * sizeof(block[0]));
    written = ::write(fd, block.data(), static_cast<std::size_t>(bytes)) == bytes;
    // Each deadline is measured from the start, so delays in single blocks do not add up.
    std::this_thread::sleep_until(began + std::chrono::microseconds((done + kBlock) * 1'000'000 / SoundServer::kSourceRate));
  }
  ::close(fd);
  return written;
}

}  // namespace ondalink::test_support
