#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "comm/frame_assembler.hpp"
#include "faulty_line.hpp"
#include "line_noise.hpp"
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
    unsigned baud = 0;           // the radio's "CI-V USB Baud Rate"; 0 answers at any speed
    std::string link_path;       // when set, a symbolic link kept pointing at the current device
    unsigned scope_hz = 15;      // sweeps a second while the scope's CI-V output is on
    // The scope's signals at a UTC time (seconds since 1970), asked again every minute;
    // fixed test carriers when empty.
    std::function<std::vector<SimScope::Carrier>(std::int64_t)> carriers_at;
    double fault_rate = 0.0;       // see FaultyLine; 0 for a perfect line
    std::uint64_t fault_seed = 1;
    // When set, a pipe (a sound server's pipe source) that gets the receiver's sound as
    // the radio's USB sound card gives it: 16-bit mono at SimSound::kRate, in real time.
    std::string sound_pipe;
  };
  struct Received {
    std::chrono::steady_clock::time_point when;
    Bytes frame;
    // False when the radio never got it: lost on the way, or arrived while deaf.
    bool heard = true;
  };

  // The speeds the radio's CI-V can be set to.
  static bool is_radio_speed(unsigned baud);

  // Null with `error` set when no pseudo-terminal could be opened, the speed is
  // not one of the radio's or the link could not be made.
  static std::unique_ptr<SimServer> start(const Options& options, std::string& error);
  ~SimServer();
  SimServer(const SimServer&) = delete;
  SimServer& operator=(const SimServer&) = delete;

  // What the controller opens as its serial port; another one after each replug().
  std::string device_path() const;
  // Options::link_path: the name that stays the same across replug().
  const std::string& link_path() const { return options_.link_path; }

  // Changes on the radio's front panel; the radio reports them unasked while
  // transceive is on.
  void tune(std::uint64_t hz);
  void change_mode(Mode mode, std::uint8_t filter);
  void set_ptt(bool on);
  // "CI-V Transceive" in the radio's set mode; on at the start.
  void set_transceive(bool on);
  // Switched off with the USB cable still in: the port stays, nothing comes back.
  // Received frames are still recorded and logged.
  void set_silent(bool silent);
  // The line lost both ways for `duration` from now, as when RF gets into the USB
  // cable while transmitting: the radio neither acts on nor answers what comes in
  // (recorded as not heard, and logged), and sends nothing, not even its unasked
  // reports or scope sweeps. It keeps transmitting if it was. Ends by itself;
  // zero ends it at once.
  void set_deaf_for(std::chrono::milliseconds duration);
  // The next frame received equal to `frame` is lost on the way, as on a noisy
  // line: recorded, but neither acted on nor answered.
  void lose_next(Bytes frame);
  // The next frame received equal to `frame` arrives as `heard`, as when a byte
  // changes on the way and the frame still reads as a command.
  void garble_next(Bytes frame, Bytes heard);
  // Sends a frame of the caller's making, as one garbled on its way would arrive.
  void send_as_is(Bytes frame);
  // Pulls the cable: the controller's end of the line goes dead.
  void unplug();
  // Pulls the cable and plugs it in again about 300 ms later: the line drops,
  // then the radio answers on a new device, where the link now points. Returns
  // once that is done; false with `error` set when no new device could be had
  // (the radio stays unplugged) or the link could not be moved.
  bool replug(std::string& error);

  // Every frame received so far, oldest first.
  std::vector<Received> received() const;
  void clear_received();
  SimRadio radio() const;
  // What the faulty line has done so far.
  std::string fault_summary() const;

 private:
  SimServer(PseudoTerminal terminal, const Options& options);
  void serve();
  // The sound thread: writes SimSound's blocks into the sound pipe at their pace.
  void play_sound();
  void answer_locked(Bytes frame, std::chrono::steady_clock::time_point when, bool heard);
  void plug_in_again();
  bool speed_matches_locked() const;
  bool deaf_locked(std::chrono::steady_clock::time_point now) const { return now < deaf_until_; }
  // Cuts the frames out of bytes just received and acts on them.
  void take_in_locked(std::span<const std::uint8_t> bytes, std::chrono::steady_clock::time_point now);
  void send_locked(const std::vector<Bytes>& frames);
  // Sends the scope's next sweep when it is due.
  void stream_scope_locked(std::chrono::steady_clock::time_point now);
  void log_locked(const Received& received, const std::string& note);
  // Logs the radio going on or off the air, when it does.
  void note_transmitting_locked(std::chrono::steady_clock::time_point when, bool on);
  void log_event_locked(std::chrono::steady_clock::time_point when, const char* what);
  // Writes what the faulty line lets through now (everything, on a perfect line).
  void write_out_locked(std::span<const std::uint8_t> bytes);

  PseudoTerminal terminal_;
  Options options_;
  std::string device_path_;
  std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
  mutable std::mutex mutex_;
  SimRadio radio_;
  std::vector<Received> received_;
  bool logged_transmitting_ = false;
  civ::FrameAssembler assembler_;
  LineNoise noise_;
  FaultyLine faults_;
  bool silent_ = false;
  std::chrono::steady_clock::time_point deaf_until_{};
  // Some bytes of the frame begun in assembler_ came while the radio was deaf.
  bool partly_missed_ = false;
  std::optional<Bytes> lose_next_;
  std::optional<std::pair<Bytes, Bytes>> garble_next_;
  std::chrono::steady_clock::time_point next_sweep_{};
  std::chrono::steady_clock::time_point carriers_due_{};
  std::uint64_t sweeps_sent_ = 0;
  // replug() asks the serving thread for a new device and waits for it: the
  // terminal is only ever replaced on that thread.
  std::condition_variable replugged_;
  unsigned replugs_asked_ = 0;
  unsigned replugs_done_ = 0;
  std::string replug_error_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> unplug_requested_{false};
  std::atomic<bool> replug_requested_{false};
  std::thread thread_;
  std::thread sound_thread_;
};

}  // namespace ondalink::sim
