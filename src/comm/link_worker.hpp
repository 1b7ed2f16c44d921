#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "comm/channel.hpp"
#include "comm/civ_codec.hpp"
#include "comm/command_queue.hpp"
#include "comm/frame_assembler.hpp"
#include "comm/link_handles.hpp"
#include "comm/radio_command.hpp"
#include "comm/radio_event.hpp"
#include "comm/serial_port.hpp"
#include "comm/wakeup.hpp"

namespace ondalink {

// Everything a link worker owns for its life.
struct LinkEndpoints {
  std::unique_ptr<SerialPort> port;
  Receiver<RadioCommand> commands;
  Sender<RadioEvent> events;
  RepaintHandle repaint;
  StopFlag stop;
};

// Pacing of the link, as the IC-7300 wants it.
struct LinkTiming {
  std::chrono::milliseconds after_command{20};
  std::chrono::milliseconds meter_interval{40};
  std::chrono::milliseconds status_interval{80};
  std::chrono::milliseconds rotation_interval{150};
};

// Read requests sent in turn while receiving. The radio has no read of the
// selected VFO (a bare 07 would select VFO mode), so the interface keeps track of A/B.
inline constexpr std::array<civ::Poll, 16> kReceiveRotation = {
    civ::Poll::Frequency, civ::Poll::ModeFilter, civ::Poll::Split,      civ::Poll::AfGain,
    civ::Poll::RfGain,    civ::Poll::Squelch,    civ::Poll::RfPower,    civ::Poll::MicGain,
    civ::Poll::CompLevel, civ::Poll::MonitorLevel, civ::Poll::Preamp,   civ::Poll::Attenuator,
    civ::Poll::Agc,       civ::Poll::Tuner,      civ::Poll::UsbRxLevel, civ::Poll::UsbTxLevel,
};
inline constexpr std::array<civ::Poll, 4> kTransmitMeterRotation = {
    civ::Poll::PowerMeter, civ::Poll::SwrMeter, civ::Poll::AlcMeter, civ::Poll::CompMeter};

// The one thread that uses the serial port: writes the operator's commands and
// the due polls, reads the radio's replies and turns them into events. Between
// those it sleeps until the next poll or command: the replies to one round of
// polls are read when the next round goes out, so a receiving link wakes once a
// round.
class LinkWorker {
 public:
  // Throws std::system_error when no wake-up descriptor can be had.
  explicit LinkWorker(LinkEndpoints endpoints, LinkTiming timing = {});

  // Runs until the stop flag is raised or the line fails. A raised flag is seen
  // at the next command or poll, when the interface's end of the command
  // channel goes, or on wake().
  void run();
  // Ends the worker's current wait; safe from any thread.
  void wake() const { wakeup_->signal(); }
  // Ends the link as a lost line would, when the worker itself failed (out of memory).
  void report_failure(const std::string& reason);

 private:
  using Clock = std::chrono::steady_clock;

  // Moves what the interface has sent into the queue, without waiting.
  void collect_commands();
  // Writes queued commands, each followed by its pause, until the queue is empty
  // or a Disconnect. False when the line was lost.
  bool take_commands();
  // On the stop flag: what was queued before the Disconnect still goes out (an
  // unkey always does), then the worker ends.
  void finish();
  // Writes the command's frame, then gives the radio its pause before the next
  // frame and reads what came meanwhile. False when the line was lost.
  bool write_command(const RadioCommand& command);
  void write_due_polls(Clock::time_point now);
  // When the next poll is due, or a poll due a little after it.
  Clock::time_point next_poll_time() const;
  // The next poll, or sooner when replies are waiting to be read.
  Clock::time_point next_wake_time() const;
  // Takes and decodes whatever the radio has sent. False when the line is lost.
  bool read_replies();
  // True when the frames gathered so far made events.
  bool decode_frames();
  void write(std::span<const std::uint8_t> bytes);
  void emit(RadioEvent event);

  LinkEndpoints io_;
  LinkTiming timing_;
  std::shared_ptr<const Wakeup> wakeup_ = std::make_shared<const Wakeup>();
  civ::FrameAssembler assembler_;
  CommandQueue queue_;
  bool disconnect_taken_ = false;
  std::array<std::uint8_t, 1024> read_buffer_{};
  std::vector<std::uint8_t> poll_batch_;
  std::uint8_t last_filter_ = 1;
  bool remembered_data_ = false;
  bool transmitting_ = false;
  std::optional<Clock::time_point> replies_due_;
  Clock::time_point meter_time_;
  Clock::time_point status_time_;
  Clock::time_point rotation_time_;
  std::size_t transmit_meter_index_ = 0;
  std::size_t rotation_index_ = 0;
};

// A worker on its own thread. The thread ends by itself on the stop flag or a
// lost line; the handle, when it goes, wakes the worker to look at the flag and
// waits for the end.
class LinkThread {
 public:
  // Throws std::system_error when no thread or wake-up descriptor can be had;
  // open_link() turns that into its error.
  explicit LinkThread(LinkEndpoints endpoints, LinkTiming timing = {});
  LinkThread(const LinkThread&) = delete;
  LinkThread& operator=(const LinkThread&) = delete;
  ~LinkThread();

  bool finished() const { return finished_ && finished_->load(); }

 private:
  std::shared_ptr<std::atomic<bool>> finished_;
  std::shared_ptr<LinkWorker> worker_;
  std::thread thread_;
};

}  // namespace ondalink
