#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "comm/answer_tracker.hpp"
#include "comm/civ_codec.hpp"
#include "comm/command_queue.hpp"
#include "comm/line_counters.hpp"
#include "comm/line_reader.hpp"
#include "comm/link_timing.hpp"
#include "comm/poll_plan.hpp"
#include "base/repaint_handle.hpp"
#include "base/stop_flag.hpp"
#include "radio/radio_command.hpp"
#include "radio/radio_event.hpp"
#include "comm/serial_port.hpp"
#include "comm/transmit_state.hpp"
#include "comm/transmit_watch.hpp"
#include "base/wakeup.hpp"

namespace ondalink {

// Everything a link worker owns for its life.
struct LinkEndpoints {
  std::unique_ptr<SerialPort> port;
  Receiver<RadioCommand> commands;
  Sender<RadioEvent> events;
  RepaintHandle repaint;
  StopFlag stop;
  std::uint32_t baud_rate = 115200;  // the line's speed as opened
  // The transmit state shared with the interface; the worker makes its own when none is given.
  std::shared_ptr<TransmitState> transmit = nullptr;
};

// The CI-V speeds the IC-7300 offers, tried in turn when the radio stays silent.
inline constexpr std::array<std::uint32_t, 6> kCivSpeeds = {4800, 9600, 19200, 38400, 57600, 115200};

// On the stop, the unkey is written again until the radio confirms it, for at most this long.
inline constexpr std::chrono::milliseconds kClosingUnkeyLimit{1000};

// A command the radio neither carried out (FB) nor refused (FA) within this time
// of its writing is taken as lost on the line and written again, up to this many
// times in all. The radio answers within a few milliseconds: the wait only runs
// out on a noisy line.
inline constexpr std::chrono::milliseconds kAnswerWait{60};
inline constexpr int kCommandAttempts = 4;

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
  // Readable from any thread while the worker lives.
  std::shared_ptr<const LineCounters> counters() const { return counters_; }

 private:
  using Clock = std::chrono::steady_clock;

  // Every clock of the worker starts at `start`.
  LinkWorker(LinkEndpoints endpoints, LinkTiming timing, Clock::time_point start);

  // Moves what the interface has sent into the queue, without waiting.
  void collect_commands();
  // Writes queued commands, each followed by its pause, until the queue is empty
  // or a Disconnect. False when the line was lost.
  bool take_commands();
  // On the stop flag: what was queued before the Disconnect still goes out (an
  // unkey always does), then the worker ends.
  void finish();
  // Writes the command and waits for the radio's answer, writing it again (when
  // that is safe) if none came. An unkey waiting meanwhile goes out at once.
  // False when the line was lost.
  bool write_command(const RadioCommand& command);
  // Writes the command's frame, then gives the radio its pause before the next
  // frame and reads what came meanwhile. False when the line was lost.
  bool write_once(const RadioCommand& command);
  enum class Answer { Confirmed, NotAwaited, Missing, UnkeyWaiting, LineLost };
  // After the radio took a setting, reads it back (civ::read_back_of). Missing
  // when the radio reports another value or says nothing in time; Confirmed when
  // it reports this one, the setting has no read, or something more urgent comes.
  Answer read_back(const RadioCommand& command);
  // After an unkey's FB: Missing unless the radio says, in time, that it receives.
  Answer read_back_unkey(const RadioCommand& unkey);
  // Whether a command whose answer did not come may be written again now.
  bool may_write_again(const RadioCommand& command) const;
  // Reads replies until the radio has answered the command written at `written`,
  // the wait runs out, or something more urgent comes.
  Answer await_answer(const RadioCommand& command, Clock::time_point written);
  // An answer once there is one; nothing while the wait goes on.
  using AnswerCheck = std::function<std::optional<Answer>()>;
  // Reads replies until `settled` or, after what the interface sent is taken,
  // `interrupted` gives an answer; Missing at the deadline.
  Answer await(Clock::time_point deadline, const AnswerCheck& settled, const AnswerCheck& interrupted);
  void write_due_polls(Clock::time_point now);
  // Tells the interface when the radio falls silent; each fresh silence starts
  // one search for the radio's speed.
  bool watch_silence(Clock::time_point now);
  // True once a fresh silence, which the interface is told of at once. Also
  // checked while a command other than an unkey waits for its answer: a radio
  // that stopped talking under a queue of commands is not waited for, command
  // after command, until the queue is through. Its speed search waits for the
  // main loop.
  bool notice_silence(Clock::time_point now);
  // The next poll, or sooner when replies are waiting to be read.
  Clock::time_point next_wake_time() const;
  // Takes and decodes whatever the radio has sent. False when the line is lost.
  bool read_replies();
  // A frame from the radio that is neither noise nor a sweep's; true when it made an event.
  bool take_frame(std::span<const std::uint8_t> frame);
  // After a silence: the other speeds in turn, each with a transceiver-ID read.
  // Stops early for an unkey waiting to go out. False when the line was lost.
  bool find_speed();
  // Does what the transmit watch asks for: an unkey written again, the time-out,
  // an unexplained transmission cut; publishes what it believes. False when the line was lost.
  bool follow_transmit_guard();
  // Tells the shared transmit state what the watch believes now, waking the
  // window when that changed what it shows.
  void publish_transmit_state();
  // A status read, for the watch to match its answer.
  void write_status_read();
  // Takes what the interface sent; true when a command (or the stop) waits.
  bool operator_waiting();
  void write(std::span<const std::uint8_t> bytes);
  void emit(RadioEvent event);

  LinkEndpoints io_;
  LinkTiming timing_;
  std::shared_ptr<const Wakeup> wakeup_ = std::make_shared<const Wakeup>();
  std::shared_ptr<LineCounters> counters_ = std::make_shared<LineCounters>();
  LineReader reader_;
  PollPlan plan_;
  AnswerTracker answers_;
  // What goes out.
  CommandQueue queue_;
  bool disconnect_taken_ = false;
  std::vector<std::uint8_t> poll_batch_;
  std::uint8_t last_filter_ = 1;
  bool remembered_data_ = false;
  // A text went to the radio's keyer and no unkey has been confirmed since: it may be sending still.
  bool keyer_may_send_ = false;
  Clock::time_point last_write_;
  std::optional<Clock::time_point> replies_due_;
  bool id_answered_ = false;  // a transceiver-ID reply came in
  bool speed_search_due_ = false;  // a silence noticed, its speed search not yet begun
  // The transmitter.
  TransmitWatch watch_;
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
  std::shared_ptr<const LineCounters> counters() const { return worker_->counters(); }

 private:
  std::shared_ptr<std::atomic<bool>> finished_;
  std::shared_ptr<LinkWorker> worker_;
  std::thread thread_;
};

}  // namespace ondalink
