#include "comm/link_worker.hpp"

#include "comm/command_answers.hpp"

#include <algorithm>
#include <string>
#include <utility>
#include <variant>

namespace ondalink {

namespace {

// The latest the replies to a write are read. The radio answers within a few
// milliseconds, and with the usual poll plans the next poll comes sooner: its
// wake-up reads them, and the worker never wakes just for a reply.
constexpr std::chrono::milliseconds kReplyCollection{50};
// How often the line is read while an answer is overdue.
constexpr std::chrono::milliseconds kAnswerPoll{5};

}  // namespace

LinkWorker::LinkWorker(LinkEndpoints endpoints, LinkTiming timing)
    : LinkWorker(std::move(endpoints), timing, Clock::now()) {}

LinkWorker::LinkWorker(LinkEndpoints endpoints, LinkTiming timing, Clock::time_point start)
    : io_(std::move(endpoints)),
      timing_(timing),
      reader_(*counters_, timing.silence_after, start),
      plan_(timing, start),
      watch_(io_.transmit) {
  io_.commands.notify_on_change([wakeup = wakeup_] { wakeup->signal(); });
}

void LinkWorker::run() {
  for (;;) {
    if (io_.stop->load()) {
      finish();
      return;
    }
    if (!take_commands()) return;
    if (!read_replies()) return;
    if (!follow_transmit_guard()) return;
    if (!watch_silence(Clock::now())) return;
    write_due_polls(Clock::now());
    // Raised on this thread (by a callback) or just now: no wake-up would tell.
    if (io_.stop->load()) continue;
    wakeup_->wait_until(next_wake_time());
  }
}

void LinkWorker::collect_commands() {
  while (auto command = io_.commands.try_receive()) {
    // The pace is the plan's alone: it takes effect at once, ahead of any write.
    if (const auto* pace = std::get_if<cmd::SetMeterPace>(&*command)) {
      plan_.set_slow_meters(pace->slow, Clock::now(), watch_.transmitting());
      continue;
    }
    queue_.push(std::move(*command));
  }
}

bool LinkWorker::take_commands() {
  for (;;) {
    // Collected again before every write, so that an unkey sent while the last
    // command's pause ran is the very next frame on the line.
    collect_commands();
    auto command = queue_.pop();
    if (!command) return true;
    if (std::holds_alternative<cmd::Disconnect>(*command)) {
      disconnect_taken_ = true;
      return true;
    }
    if (!write_command(*command)) return false;
  }
}

void LinkWorker::finish() {
  const auto limit = Clock::now() + kClosingUnkeyLimit;
  // Whatever anyone believes of the transmitter, the port is not let go keyed.
  if (!write_command(cmd::SetPtt{false})) return;
  collect_commands();
  while (auto command = queue_.pop()) {
    if (std::holds_alternative<cmd::Disconnect>(*command)) break;
    // Once the interface has said goodbye, nothing more reaches the radio; a key never does.
    if (disconnect_taken_ || std::holds_alternative<cmd::SetPtt>(*command)) continue;
    if (!write_command(*command)) return;
    collect_commands();
  }
  while (watch_.unkey_outstanding() && Clock::now() < limit) {
    if (watch_.closing_unkey_due(Clock::now())) {
      if (!write_command(cmd::SetPtt{false})) return;
      continue;
    }
    const auto next = watch_.next_check().value_or(limit);
    wakeup_->wait_until(std::min(next, limit));
    if (!read_replies()) return;
  }
  publish_transmit_state();
}

bool LinkWorker::write_command(const RadioCommand& command) {
  // A key, or a text for the keyer, goes out only while a key is in effect: an unkey
  // since, or the link's own cut, has cancelled it.
  const auto* ptt = std::get_if<cmd::SetPtt>(&command);
  const bool keys = (ptt && ptt->on) || std::holds_alternative<cmd::SendMorse>(command);
  if (keys && !watch_.key_in_effect()) return true;
  if (std::holds_alternative<cmd::SendMorse>(command)) keyer_may_send_ = true;
  for (int attempt = 1;; ++attempt) {
    if (!write_once(command)) return false;
    auto answer = await_answer(command, last_write_);
    // The radio's keyer sends what it was given whatever the transmitter does: each
    // unkey empties it too, before the read-back that must find the radio receiving.
    if (answer != Answer::LineLost && is_unkey(command) && keyer_may_send_ && !write_command(cmd::StopMorse{})) {
      return false;
    }
    if (answer == Answer::Confirmed) answer = read_back(command);
    if (answer == Answer::Confirmed && is_unkey(command)) keyer_may_send_ = false;
    switch (answer) {
      case Answer::LineLost: return false;
      case Answer::Confirmed:
      case Answer::NotAwaited: return true;
      case Answer::UnkeyWaiting: {
        auto unkey = queue_.pop();
        if (!write_command(*unkey)) return false;
        // Whatever the command's answer was, it went with the unkey's: written again below.
        break;
      }
      case Answer::Missing: break;
    }
    collect_commands();
    if (attempt == kCommandAttempts || !may_write_again(command) || queue_.supersedes(command) ||
        (io_.stop->load() && !is_unkey(command))) {
      counters_->commands_unconfirmed.fetch_add(1, std::memory_order_relaxed);
      return true;
    }
    counters_->commands_repeated.fetch_add(1, std::memory_order_relaxed);
  }
}

bool LinkWorker::may_write_again(const RadioCommand& command) const {
  if (civ::may_repeat(command)) return true;
  // A key lost on the way goes again while the operator (or the client) still
  // holds it: still their present action. One the radio heard but whose OK was
  // lost keys nothing more.
  const auto* ptt = std::get_if<cmd::SetPtt>(&command);
  return ptt && ptt->on && watch_.key_in_effect();
}

LinkWorker::Answer LinkWorker::await(Clock::time_point deadline, const AnswerCheck& settled,
                                     const AnswerCheck& interrupted) {
  for (;;) {
    if (const auto answer = settled()) return *answer;
    collect_commands();
    if (const auto answer = interrupted()) return *answer;
    const auto now = Clock::now();
    if (now >= deadline) return Answer::Missing;
    wakeup_->wait_until(std::min(deadline, now + kAnswerPoll));
    if (!read_replies()) return Answer::LineLost;
  }
}

LinkWorker::Answer LinkWorker::await_answer(const RadioCommand& command, Clock::time_point written) {
  const std::size_t expected = civ::answers_expected(command);
  // A radio not heard yet, or fallen silent, answers nothing: waiting would only
  // hold back the next command.
  if (expected == 0 || !reader_.radio_speaks()) return Answer::NotAwaited;
  return await(
      written + kAnswerWait,
      [&]() -> std::optional<Answer> {
        const auto carried_out = answers_.command_carried_out(expected);
        if (!carried_out) return std::nullopt;
        return *carried_out ? Answer::Confirmed : Answer::Missing;
      },
      // The operator comes first: a newer value of the same kind, an unkey, or the end.
      [&]() -> std::optional<Answer> {
        if (queue_.supersedes(command)) return Answer::NotAwaited;
        if (is_unkey(command)) return std::nullopt;
        if (queue_.unkey_first()) return Answer::UnkeyWaiting;
        if (io_.stop->load() || notice_silence(Clock::now())) return Answer::NotAwaited;
        return std::nullopt;
      });
}

LinkWorker::Answer LinkWorker::read_back(const RadioCommand& command) {
  if (is_unkey(command)) return read_back_unkey(command);
  const auto expected = civ::read_back_of(command);
  if (!expected) return Answer::Confirmed;
  // While transmitting in split the radio reports the other VFO.
  if (watch_.transmitting() && std::holds_alternative<cmd::SetFrequency>(command)) return Answer::Confirmed;
  answers_.await_reading(expected->reading);
  write(civ::poll_frame(expected->poll));
  // No word in time: the setting is written again rather than left to chance.
  const Answer answer = await(
      Clock::now() + kAnswerWait,
      [&]() -> std::optional<Answer> {
        const auto matches = answers_.reading_matches();
        if (!matches) return std::nullopt;
        return *matches ? Answer::Confirmed : Answer::Missing;
      },
      [&]() -> std::optional<Answer> {
        if (queue_.supersedes(command) || queue_.unkey_first() || io_.stop->load()) return Answer::Confirmed;
        if (notice_silence(Clock::now())) return Answer::NotAwaited;
        return std::nullopt;
      });
  answers_.stop_awaiting_reading();
  return answer;
}

LinkWorker::Answer LinkWorker::read_back_unkey(const RadioCommand& unkey) {
  // A byte changed in an unkey frame can make a key frame, which the radio takes
  // and acknowledges like the unkey: only the radio's own word says it receives.
  answers_.await_transmit_status();
  write_status_read();
  // No word in time: another unkey costs nothing, a transmitter left keyed does.
  return await(
      Clock::now() + kAnswerWait,
      [&]() -> std::optional<Answer> {
        const auto transmitting = answers_.transmit_heard();
        if (!transmitting) return std::nullopt;
        return *transmitting ? Answer::Missing : Answer::Confirmed;
      },
      [&]() -> std::optional<Answer> {
        if (queue_.supersedes(unkey)) return Answer::Confirmed;
        return std::nullopt;
      });
}

bool LinkWorker::write_once(const RadioCommand& command) {
  // Replies to polls written before this command are taken first, so that an
  // old transmit status cannot undo what a PTT command is about to set.
  if (!read_replies()) return false;
  answers_.command_written();
  last_write_ = Clock::now();
  if (const auto frame = civ::command_frame(command, last_filter_)) write(*frame);
  if (watch_.frame_written(command, last_write_, reader_.radio_speaks())) write_status_read();
  if (const auto* mode = std::get_if<cmd::SetMode>(&command)) last_filter_ = mode->filter;
  // The window shows it already: a reading of it needs no second.
  if (const auto* set = std::get_if<cmd::SetFrequency>(&command)) answers_.frequency_shown(set->hz);
  if (const auto* data = std::get_if<cmd::SetDataMode>(&command)) remembered_data_ = data->on;
  // Commands arriving meanwhile only end a wait early; they wait for the pause's end.
  const auto line_free = Clock::now() + timing_.after_command;
  while (Clock::now() < line_free) wakeup_->wait_until(line_free);
  // What the radio said meanwhile (a turn of its dial, say) is taken before the next frame.
  return read_replies();
}

void LinkWorker::write_due_polls(Clock::time_point now) {
  const DuePolls due = plan_.take_due(now, watch_.transmitting());
  if (due.contains(civ::Poll::TransmitStatus)) watch_.status_read_written(now);
  // The due polls go out in one write: the radio answers them together, and the
  // worker wakes once for the lot rather than once a frame.
  poll_batch_.clear();
  for (const civ::Poll poll : due) {
    const auto frame = civ::poll_frame(poll);
    poll_batch_.insert(poll_batch_.end(), frame.begin(), frame.end());
  }
  if (!poll_batch_.empty()) write(poll_batch_);
}

LinkWorker::Clock::time_point LinkWorker::next_wake_time() const {
  auto wake = plan_.next_poll_time(watch_.transmitting());
  if (replies_due_) wake = std::min(wake, *replies_due_);
  if (const auto guard = watch_.next_check()) wake = std::min(wake, *guard);
  return wake;
}

bool LinkWorker::read_replies() {
  replies_due_.reset();
  const LineRead read =
      reader_.read(*io_.port, io_.events, [this](std::span<const std::uint8_t> frame) { return take_frame(frame); });
  if (read.lost) {
    // Keyed or not yet confirmed unkeyed: the operator is told until the radio,
    // found again, says it receives.
    watch_.line_lost();
    publish_transmit_state();
    emit(evt::LinkLost{"Liaison série perdue : " + read.error});
    return false;
  }
  // One wake of the interface for all the replies of a read: each wake costs the
  // window system a message.
  if (read.events && io_.repaint) io_.repaint();
  return true;
}

bool LinkWorker::follow_transmit_guard() {
  const TransmitWatch::Cut due = watch_.due(Clock::now());
  if (due.cut == TransmitCut::None) {
    publish_transmit_state();
    return true;
  }
  if (due.cut == TransmitCut::RepeatUnkey) counters_->unkeys_repeated.fetch_add(1, std::memory_order_relaxed);
  if (due.stopped) emit(*due.stopped);
  const bool written = write_command(cmd::SetPtt{false});
  publish_transmit_state();
  return written;
}

void LinkWorker::publish_transmit_state() {
  // Nothing else may wake the window while the radio says nothing: the warning must.
  if (watch_.publish(Clock::now()) && io_.repaint) io_.repaint();
}

void LinkWorker::write_status_read() {
  write(civ::poll_frame(civ::Poll::TransmitStatus));
  watch_.status_read_written(Clock::now());
}

bool LinkWorker::notice_silence(Clock::time_point now) {
  if (!reader_.falls_silent(now)) return false;
  emit(evt::RadioSilent{true});
  speed_search_due_ = true;
  return true;
}

bool LinkWorker::watch_silence(Clock::time_point now) {
  notice_silence(now);
  if (!std::exchange(speed_search_due_, false)) return true;
  return find_speed();
}

bool LinkWorker::operator_waiting() {
  collect_commands();
  return !queue_.empty() || io_.stop->load();
}

bool LinkWorker::find_speed() {
  const std::uint32_t asked = io_.baud_rate;
  for (const std::uint32_t speed : kCivSpeeds) {
    if (speed == asked) continue;
    // The operator comes first, an unkey above all: whatever waits ends the
    // search at once and goes out at the speed asked for. A transmitter that
    // may be keyed keeps the line at the speed it was keyed at.
    if (operator_waiting() || watch_.transmitting()) break;
    if (!io_.port->set_speed(speed)) continue;
    id_answered_ = false;
    write(civ::transceiver_id_frame());
    const auto until = Clock::now() + timing_.speed_probe_wait;
    bool interrupted = false;
    while (!interrupted && Clock::now() < until) {
      if (wakeup_->wait_until(until)) interrupted = operator_waiting();
    }
    if (!read_replies()) return false;
    if (id_answered_) {
      io_.baud_rate = speed;
      emit(evt::SpeedFound{speed});
      return true;
    }
    if (interrupted) break;
  }
  io_.port->set_speed(asked);
  return true;
}

bool LinkWorker::take_frame(std::span<const std::uint8_t> frame) {
  if (civ::is_acknowledgment(frame)) {
    answers_.take_acknowledgment();
    return false;
  }
  if (civ::is_refusal(frame)) {
    counters_->refusals.fetch_add(1, std::memory_order_relaxed);
    answers_.take_refusal();
    return false;
  }
  if (civ::is_transceiver_id(frame)) id_answered_ = true;
  auto event = civ::parse_frame(frame, remembered_data_);
  if (!event) return false;
  answers_.take_reading(*event);
  if (const auto* hz = std::get_if<evt::Frequency>(&*event)) {
    if (!civ::is_unasked_report(frame) && !answers_.frequency_reading_agrees(hz->hz)) {
      // The second reading is asked for at once.
      plan_.ask_tuning_now(Clock::now());
      return false;
    }
    answers_.frequency_shown(hz->hz);
  }
  if (const auto* transmitting = std::get_if<evt::Transmitting>(&*event)) {
    // A reading asked for before the last key or unkey says what the radio did
    // then: taken now, it would undo the command in the worker's plan and on screen.
    if (!watch_.reading_fresh(transmitting->on, Clock::now())) return false;
    answers_.take_transmit_status(transmitting->on);
    watch_.take_reading(transmitting->on);
    publish_transmit_state();
  }
  io_.events.send(std::move(*event));
  return true;
}

void LinkWorker::report_failure(const std::string& reason) {
  try {
    emit(evt::LinkLost{"Liaison série perdue : " + reason});
  } catch (...) {
    // Not even that could be said: the closed channel tells the interface the rest.
  }
}

void LinkWorker::write(std::span<const std::uint8_t> bytes) {
  // A failed write is not reported: the next poll or the read tells what the line is doing.
  io_.port->write_all(bytes);
  if (!replies_due_) replies_due_ = Clock::now() + kReplyCollection;
}

void LinkWorker::emit(RadioEvent event) {
  io_.events.send(std::move(event));
  if (io_.repaint) io_.repaint();
}

}  // namespace ondalink
