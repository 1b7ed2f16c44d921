#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/channel.hpp"
#include "comm/frame_assembler.hpp"
#include "comm/line_counters.hpp"
#include "comm/serial_port.hpp"
#include "comm/sweep_assembler.hpp"
#include "radio/radio_event.hpp"

namespace ondalink {

// What one read of the line gave.
struct LineRead {
  bool lost = false;  // the port failed: `error` says how
  std::string error;
  bool events = false;  // events went to the interface
};

// The radio's side of the line: cuts what the port delivers into frames, counts
// and drops those that carry no value (echoes, collisions, other stations'),
// notes when the radio last spoke, puts the scope's sweeps back together and
// hands every other frame from the radio on.
class LineReader {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;
  // Takes a frame from the radio; true when it sent an event.
  using FrameTaker = std::function<bool(std::span<const std::uint8_t> frame)>;

  // The radio falls silent when no valid frame came for `silence_after`, counted from `start` at first.
  LineReader(LineCounters& counters, std::chrono::milliseconds silence_after, Time start);

  // Takes whatever the port has, without waiting. The reader's own events (the
  // radio heard again, a whole sweep) go to `events`, in the line's order with
  // those `take` sends.
  LineRead read(SerialPort& port, const Sender<RadioEvent>& events, const FrameTaker& take);

  // True once a silence, when the radio has said nothing valid for too long before `now`.
  bool falls_silent(Time now);
  // The radio has spoken since the line opened, and not fallen silent since.
  bool radio_speaks() const { return heard_ && !silent_; }

 private:
  // True when the frames gathered so far made events.
  bool take_frames(const Sender<RadioEvent>& events, const FrameTaker& take);

  LineCounters& counters_;
  std::chrono::milliseconds silence_after_;
  std::array<std::uint8_t, 1024> buffer_{};
  civ::FrameAssembler assembler_;
  civ::SweepAssembler sweeps_;
  Time last_valid_frame_;
  bool heard_ = false;  // a valid frame came since the line opened
  bool silent_ = false;
};

}  // namespace ondalink
