#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "radio/levels.hpp"
#include "radio/mode.hpp"
#include "radio/switches.hpp"
#include "radio/scope_sweep.hpp"

namespace ondalink {

// CI-V meter sub-commands carried by evt::Meter.
enum class MeterKind : std::uint8_t {
  SMeter = 0x02,
  PowerOutput = 0x11,
  Swr = 0x12,
  Alc = 0x13,
  Compression = 0x14,
  DrainVoltage = 0x15,
  DrainCurrent = 0x16,
};

// Messages from the link worker to the interface thread.
namespace evt {
struct Frequency { std::uint64_t hz; bool operator==(const Frequency&) const = default; };
struct ModeFilter {
  bool data;
  Mode mode;
  std::uint8_t filter;
  bool operator==(const ModeFilter&) const = default;
};
struct Vfo { bool vfo_b; bool operator==(const Vfo&) const = default; };
// The unselected VFO's frequency and mode, data mode and filter.
struct OtherFrequency { std::uint64_t hz; bool operator==(const OtherFrequency&) const = default; };
struct OtherModeFilter {
  bool data;
  Mode mode;
  std::uint8_t filter;
  bool operator==(const OtherModeFilter&) const = default;
};
struct Split { bool on; bool operator==(const Split&) const = default; };
struct Meter {
  std::uint8_t kind;  // a MeterKind value; others are dropped by the interface
  std::uint8_t value;
  bool operator==(const Meter&) const = default;
};
struct Transmitting { bool on; bool operator==(const Transmitting&) const = default; };
// A level as the radio reports it.
struct Level {
  ::ondalink::Level level;
  std::uint8_t value;
  bool operator==(const Level&) const = default;
};
// A switch as the radio reports it.
struct Switch {
  ::ondalink::Switch which;
  bool on;
  bool operator==(const Switch&) const = default;
};
struct Preamp { std::uint8_t value; bool operator==(const Preamp&) const = default; };
struct Attenuator { bool on; bool operator==(const Attenuator&) const = default; };
struct Agc { std::uint8_t value; bool operator==(const Agc&) const = default; };
struct Tuner { bool on; bool operator==(const Tuner&) const = default; };
// The serial read failed; `text` is "Liaison série perdue : {error}".
struct LinkLost { std::string text; bool operator==(const LinkLost&) const = default; };
// No valid frame from the radio for a while (silent), or the first frame of the
// line or the first after a silence (not silent).
struct RadioSilent { bool silent; bool operator==(const RadioSilent&) const = default; };
// The radio answered at another CI-V speed than the one asked for; the line now uses it.
struct SpeedFound { std::uint32_t baud_rate; bool operator==(const SpeedFound&) const = default; };
// A whole sweep of the spectrum scope.
struct Sweep { ScopeSweep sweep; bool operator==(const Sweep&) const = default; };
struct ScopeRef { std::int8_t half_db; bool operator==(const ScopeRef&) const = default; };
struct ScopeSpeed { std::uint8_t speed; bool operator==(const ScopeSpeed&) const = default; };
// The link unkeyed the transmitter by itself: it transmitted for longer than
// `seconds` allow, or it began to transmit with no key of ours (a frame garbled into one).
struct TransmitStopped {
  enum class Why : std::uint8_t { Timeout, Unexpected };
  Why why;
  std::uint32_t seconds = 0;
  bool operator==(const TransmitStopped&) const = default;
};
}  // namespace evt

using RadioEvent = std::variant<
    evt::Frequency, evt::ModeFilter, evt::Vfo, evt::Split, evt::Meter, evt::Transmitting,
    evt::Level, evt::Switch, evt::Preamp, evt::Attenuator, evt::Agc, evt::Tuner, evt::LinkLost, evt::RadioSilent, evt::SpeedFound, evt::Sweep, evt::ScopeRef,
    evt::ScopeSpeed, evt::TransmitStopped, evt::OtherFrequency, evt::OtherModeFilter>;

// Whether two events report the same thing (the same level or switch).
inline bool same_kind(const RadioEvent& a, const RadioEvent& b) {
  if (a.index() != b.index()) return false;
  if (const auto* level = std::get_if<evt::Level>(&a)) return level->level == std::get<evt::Level>(b).level;
  if (const auto* on = std::get_if<evt::Switch>(&a)) return on->which == std::get<evt::Switch>(b).which;
  return true;
}

}  // namespace ondalink
