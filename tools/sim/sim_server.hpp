#pragma once

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/frame_assembler.hpp"
#include "pseudo_terminal.hpp"
#include "sim_radio.hpp"

namespace ondalink::sim {

// A simulated IC-7300 answering on a pseudo-terminal, on a thread of its own.
class SimServer {
 public:
  struct Options {
    bool echo = false;           // repeat every received frame, as the radio does with "USB Echo Back" on
    std::FILE* log = nullptr;    // when set, one line per received frame with its time
    bool band_noise = false;     // an S-meter that moves at almost every reading, as on a busy band
  };
  struct Received {
    std::chrono::steady_clock::time_point when;
    Bytes frame;
  };

  // Null with `error` set when no pseudo-terminal could be opened.
  static std::unique_ptr<SimServer> start(const Options& options, std::string& error);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // What the controller opens as its serial port.
  const std::string& device_path() const { return device_path_; }

  // Changes on the radio's front panel; the radio reports them unasked.
  void tune(std::uint64_t hz);
  void change_mode(Mode mode, std::uint8_t filter);
  void set_ptt(bool on);
  // Pulls the cable: the controller's end of the line goes dead.
  void unplug();

  // Every frame received so far, oldest first.
  std::vector<Received> received() const;
  void clear_received();
  SimRadio radio() const;

 private:
  SimServer(PseudoTerminal terminal, const Options& options);
  void serve();
  void send_locked(const std::vector<Bytes>& frames);
  void log_locked(const Received& received);

  PseudoTerminal terminal_;
  Options options_;
  std::string device_path_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  mutable std::mutex mutex_;
  SimRadio radio_;
  std::vector<Received> received_;
  civ::FrameAssembler assembler_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> unplug_requested_{false};
  std::thread thread_;
};

}  // namespace ondalink::sim
