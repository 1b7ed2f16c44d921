#pragma once

#include <chrono>
#include <deque>
#include <optional>

namespace ondalink {

// For this long after the radio confirmed an unkey, a radio that says it transmits
// again is sent the unkey again: a confirmation garbled on a noisy line, or a
// frame lost, must not leave the transmitter keyed. Past it, a transmitting radio
// is the operator's doing (the microphone's PTT).
inline constexpr std::chrono::milliseconds kUnkeyWatch{1000};
// An unkey the radio has not confirmed is written again this often at first...
inline constexpr std::chrono::milliseconds kUnkeyRepeatFast{100};
// ... for this long, then at this pace, until the radio says it receives.
inline constexpr std::chrono::milliseconds kUnkeyRepeatFastFor{5000};
inline constexpr std::chrono::milliseconds kUnkeyRepeatSlow{1000};
// An unkey still unconfirmed after this long is reported: the transmitter may be on.
inline constexpr std::chrono::milliseconds kUnkeyReportAfter{250};
// A transmission that begins this soon after a frame of ours one byte away from a
// key (the tuner's), with no key in effect, is that frame garbled into a key.
inline constexpr std::chrono::milliseconds kGarbledKeyWindow{150};
// A status read unanswered for this long is taken as lost. Generous: a read
// given up too soon would let the answer to an older read pass for a newer one's.
inline constexpr std::chrono::milliseconds kStatusAnswerLate{1000};

// Why the link unkeys the transmitter by itself.
enum class TransmitCut {
  None,
  RepeatUnkey,  // an unkey not yet confirmed, or a radio transmitting again just after one
  Timeout,      // transmitting for longer than the operator allows
  Unexpected,   // a transmission no key explains, right after one of our frames
};

// The link worker's judgement of the transmitter, from what it wrote and what
// the radio answered; it acts on nothing itself. Every time is given by the
// caller. Only a reading that answers a status read written after our latest key
// frame, or after the first of an unkey's repeats ("fresh"), says what the radio does now: the radio answers reads
// in order, so the answers are matched to the reads written, oldest first.
class TransmitGuard {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  // 0 turns the time-out off.
  void set_timeout(std::chrono::seconds limit) { timeout_ = limit; }

  // --- what went out on the line ---
  void key_written(Time now);
  void unkey_written(Time now);
  void status_read_written(Time now);
  // A frame of the transmit family (1C) that is neither a key nor a status read.
  void control_frame_written(Time now);

  // A transmit status from the radio; `key_in_effect`: a key of ours is recorded.
  // True when it is fresh.
  bool take_reading(bool transmitting, Time now, bool key_in_effect);

  // What the link must do now.
  TransmitCut due(Time now, bool key_in_effect) const;
  // The latest time the worker must look at due() again; none when nothing is pending.
  std::optional<Time> next_check() const;

  // The transmitter is believed keyed: our key or a fresh reading.
  bool transmitting() const { return transmitting_; }
  // An unkey was written that no fresh receive reading has confirmed yet.
  bool unkey_outstanding() const { return unkey_since_.has_value(); }
  // Outstanding for so long that the operator must be told.
  bool unkey_unconfirmed(Time now) const { return unkey_since_ && now - *unkey_since_ >= kUnkeyReportAfter; }
  // Transmitting with no key of ours in effect.
  bool unexplained(bool key_in_effect) const { return transmitting_ && !key_in_effect && !unkey_since_; }

 private:
  std::chrono::seconds timeout_{180};
  std::deque<Time> status_reads_;  // written and not answered yet, oldest first
  std::optional<Time> last_ptt_frame_;
  bool transmitting_ = false;
  std::optional<Time> unkey_since_;  // the first unkey since the last confirmation
  Time last_unkey_{};
  bool unkey_again_now_ = false;  // a fresh reading says the radio still transmits
  std::optional<Time> watch_until_;
  // Whether the next confirmation opens a watch: not after an unkey the watch itself
  // caused, so that a microphone held down is not fought for ever.
  bool watch_after_confirmation_ = true;
  std::optional<Time> last_control_frame_;
  bool garbled_key_ = false;
  std::optional<Time> transmitting_since_;  // for the time-out
  int receive_readings_in_a_row_ = 0;
};

}  // namespace ondalink
