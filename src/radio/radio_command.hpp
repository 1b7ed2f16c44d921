#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <variant>

#include "radio/levels.hpp"
#include "radio/mode.hpp"
#include "radio/morse.hpp"
#include "radio/switches.hpp"

namespace ondalink {

// Messages from the interface thread to the link worker. Level payloads are 0 to 255.
namespace cmd {
struct SetFrequency { std::uint64_t hz; bool operator==(const SetFrequency&) const = default; };
struct SetMode { Mode mode; std::uint8_t filter; bool operator==(const SetMode&) const = default; };
struct SetDataMode { bool on; bool operator==(const SetDataMode&) const = default; };
struct SetPtt { bool on; bool operator==(const SetPtt&) const = default; };
struct SelectVfo { bool vfo_b; bool operator==(const SelectVfo&) const = default; };
struct SwapVfo { bool operator==(const SwapVfo&) const = default; };
struct EqualizeVfo { bool operator==(const EqualizeVfo&) const = default; };
struct SetSplit { bool on; bool operator==(const SetSplit&) const = default; };
struct SetLevel {
  Level level;
  std::uint8_t value;
  bool operator==(const SetLevel&) const = default;
};
struct SetSwitch {
  Switch which;
  bool on;
  bool operator==(const SetSwitch&) const = default;
};
struct SetPreamp { std::uint8_t value; bool operator==(const SetPreamp&) const = default; };
struct SetAttenuator { bool on; bool operator==(const SetAttenuator&) const = default; };
struct SetAgc { std::uint8_t value; bool operator==(const SetAgc&) const = default; };
struct SetTuner { bool on; bool operator==(const SetTuner&) const = default; };
// Writes nothing: the worker leaves its command intake for this cycle.
struct Disconnect { bool operator==(const Disconnect&) const = default; };
// The spectrum scope: on turns the scope and its CI-V output on, off only the output.
struct SetScopeOutput { bool on; bool operator==(const SetScopeOutput&) const = default; };
struct SetScopeSpan { std::uint32_t half_span_hz; bool operator==(const SetScopeSpan&) const = default; };
struct SetScopeFixed { bool fixed; bool operator==(const SetScopeFixed&) const = default; };
struct SetScopeRef { std::int8_t half_db; bool operator==(const SetScopeRef&) const = default; };
struct SetScopeSpeed { std::uint8_t speed; bool operator==(const SetScopeSpeed&) const = default; };
// Asks for the reference level and speed, which the sweeps do not carry.
struct ReadScopeSettings { bool operator==(const ReadScopeSettings&) const = default; };
// The unselected VFO (the one the radio transmits on in split), set without selecting it.
struct SetOtherFrequency { std::uint64_t hz; bool operator==(const SetOtherFrequency&) const = default; };
struct SetOtherMode {
  Mode mode;
  bool data;
  std::uint8_t filter;
  bool operator==(const SetOtherMode&) const = default;
};
// Writes nothing: whether anyone looks at the receive meter. Slow, it is read at
// the pace of the receive rotation; fast again, at once and at its own pace.
struct SetMeterPace { bool slow; bool operator==(const SetMeterPace&) const = default; };
// One frame of text for the radio's keyer, in its characters (radio/morse.hpp). The
// link writes it only while a key is in effect, and stops the keyer after every unkey.
struct SendMorse {
  std::array<char, kMorseFrameChars> text{};
  std::uint8_t length = 0;
  std::string_view view() const { return {text.data(), length}; }
  bool operator==(const SendMorse&) const = default;
};
// Empties the keyer: what it has not sent yet is dropped.
struct StopMorse { bool operator==(const StopMorse&) const = default; };

// The frame of text for `text` (at most kMorseFrameChars characters).
inline SendMorse morse_frame_command(std::string_view text) {
  SendMorse command;
  command.length = static_cast<std::uint8_t>(std::min(text.size(), kMorseFrameChars));
  std::copy_n(text.begin(), command.length, command.text.begin());
  return command;
}
}  // namespace cmd

// The alternative order is the tag order of the link protocol.
using RadioCommand = std::variant<
    cmd::SetFrequency, cmd::SetMode, cmd::SetDataMode, cmd::SetPtt, cmd::SelectVfo,
    cmd::SwapVfo, cmd::EqualizeVfo, cmd::SetSplit, cmd::SetLevel, cmd::SetSwitch, cmd::SetPreamp, cmd::SetAttenuator,
    cmd::SetAgc, cmd::SetTuner, cmd::Disconnect, cmd::SetScopeOutput, cmd::SetScopeSpan,
    cmd::SetScopeFixed, cmd::SetScopeRef, cmd::SetScopeSpeed, cmd::ReadScopeSettings, cmd::SetOtherFrequency,
    cmd::SetOtherMode, cmd::SetMeterPace, cmd::SendMorse, cmd::StopMorse>;

// Whether two commands set the same thing (the same level or switch), so that
// the later one makes the earlier one pointless.
inline bool same_kind(const RadioCommand& a, const RadioCommand& b) {
  if (a.index() != b.index()) return false;
  // Texts for the keyer follow one another: none replaces another.
  if (std::holds_alternative<cmd::SendMorse>(a)) return false;
  if (const auto* level = std::get_if<cmd::SetLevel>(&a)) return level->level == std::get<cmd::SetLevel>(b).level;
  if (const auto* on = std::get_if<cmd::SetSwitch>(&a)) return on->which == std::get<cmd::SetSwitch>(b).which;
  return true;
}

}  // namespace ondalink
