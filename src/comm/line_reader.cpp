/*
 * Reading and silence detection meet in two fields: each frame from the radio renews
 * last_valid_frame_ and ends a silence, which only falls_silent() begins. Bytes of an unfinished
 * frame stay in the assembler between reads.
 */
#include "comm/line_reader.hpp"

#include <utility>

#include "comm/civ_codec.hpp"
#include "comm/scope_codec.hpp"

namespace ondalink {

LineReader::LineReader(LineCounters& counters, std::chrono::milliseconds silence_after, Time start)
    : counters_(counters), silence_after_(silence_after), last_valid_frame_(start) {}

LineRead LineReader::read(SerialPort& port, const Sender<RadioEvent>& events, const FrameTaker& take) {
  LineRead read;
  for (;;) {
    const auto result = port.read_available(buffer_);
    if (result.status == SerialPort::ReadStatus::Error) {
      read.lost = true;
      read.error = result.error;
      return read;
    }
    if (result.status == SerialPort::ReadStatus::Empty) break;
    assembler_.append(std::span(buffer_.data(), result.count));
    // The call stands left of ||, so frames are still taken once an earlier pass has set the flag.
    read.events = take_frames(events, take) || read.events;
    // A full buffer (1024 bytes) may have left more behind, so only a shorter read ends the loop.
    if (result.count < buffer_.size()) break;  // all there was
  }
  return read;
}

bool LineReader::take_frames(const Sender<RadioEvent>& events, const FrameTaker& take) {
  bool any = false;
  while (auto frame = assembler_.next_frame()) {
    switch (civ::origin_of(*frame)) {
      case civ::Origin::Radio: break;
      // `continue` goes on to the next frame, skipping the clock below: echoes cannot hide a
      // silent radio.
      case civ::Origin::Echo: counters_.echoes.fetch_add(1, std::memory_order_relaxed); continue;
      case civ::Origin::Collision: counters_.collisions.fetch_add(1, std::memory_order_relaxed); continue;
      case civ::Origin::Other: counters_.foreign.fetch_add(1, std::memory_order_relaxed); continue;
    }
    last_valid_frame_ = Clock::now();
    if (silent_ || !heard_) {
      heard_ = true;
      silent_ = false;
      events.send(evt::RadioSilent{false});
      any = true;
    }
    if (const auto division = civ::parse_sweep_division(*frame)) {
      if (auto sweep = sweeps_.add(*division)) {
        events.send(evt::Sweep{std::move(*sweep)});
        any = true;
      }
      // Divisions of an unfinished sweep stop here too and never reach `take`.
      continue;
    }
    any = take(*frame) || any;
  }
  return any;
}

bool LineReader::falls_silent(Time now) {
  // With 2000 ms allowed, 1999 gives false and 2000 true, then false until a radio frame clears
  // silent_.
  if (silent_ || now - last_valid_frame_ < silence_after_) return false;
  silent_ = true;
  return true;
}

}  // namespace ondalink
