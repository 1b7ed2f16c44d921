#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "radio/radio_event.hpp"

namespace ondalink {

// What the radio has answered to the link's latest frames: the OK (FB) and NG
// (FA) frames since the last command was written, the reading a read-back waits
// for, the transmit status after an unkey, and whether a frequency reading may be
// believed. It is told what was written and what was read; it writes nothing.
class AnswerTracker {
 public:
  // --- a command's answers ---
  void command_written() { acknowledgments_ = refusals_ = 0; }
  void take_acknowledgment() { ++acknowledgments_; }
  void take_refusal() { ++refusals_; }
  // Nothing until `expected` answers came since the command was written; then
  // whether the radio carried it out: no refusal among them.
  std::optional<bool> command_carried_out(std::size_t expected) const;

  // --- a read-back ---
  // Readings of `expected`'s kind are kept from now on; one kept before is forgotten.
  void await_reading(const RadioEvent& expected);
  void stop_awaiting_reading() { reading_awaited_.reset(); }
  void take_reading(const RadioEvent& reading);
  // Nothing until a reading of the awaited kind came; then whether the last one says what was expected.
  std::optional<bool> reading_matches() const;

  // --- the transmit status after an unkey ---
  void await_transmit_status() { transmit_heard_.reset(); }
  void take_transmit_status(bool transmitting) { transmit_heard_ = transmitting; }
  // The last transmit status taken since the wait began.
  std::optional<bool> transmit_heard() const { return transmit_heard_; }

  // --- frequency readings ---
  // The window was told this frequency, by the operator's command or a reading.
  void frequency_shown(std::uint64_t hz) { frequency_shown_ = hz; }
  // Whether a frequency the radio was asked for may be passed to the window.
  // CI-V frames carry no checksum: a byte changed on the way still reads as a
  // frequency. A reading that moves the frequency is believed once another agrees.
  bool frequency_reading_agrees(std::uint64_t hz);

 private:
  std::size_t acknowledgments_ = 0;
  std::size_t refusals_ = 0;
  std::optional<RadioEvent> reading_awaited_;
  std::optional<RadioEvent> reading_heard_;  // the last one of the awaited kind
  std::optional<bool> transmit_heard_;
  std::optional<std::uint64_t> frequency_shown_;
  std::optional<std::uint64_t> frequency_doubted_;  // a reading waiting for a second
};

}  // namespace ondalink
