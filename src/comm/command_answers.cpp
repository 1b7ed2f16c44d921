/*
 * Tells what the radio should send back after a command: how many OK or NG frames, whether the
 * command may be written again without them, and which read then confirms the setting.
 * read_back_of pairs that read with the reading expected, and reading_matches compares it with
 * what came. The functions keep no state and write nothing.
 */
#include "comm/command_answers.hpp"

#include <variant>

namespace ondalink::civ {

namespace {

template <class... Handlers>
struct Overloaded : Handlers... {
  using Handlers::operator()...;
};
template <class... Handlers>
Overloaded(Handlers...) -> Overloaded<Handlers...>;

using MaybeReadBack = std::optional<ReadBack>;

}  // namespace

// A kind not named here counts as one frame with one answer. It has to agree with the number of
// frames command_frame builds, or a wait for answers ends too early or never fills.
std::size_t answers_expected(const RadioCommand& command) {
  if (std::holds_alternative<cmd::Disconnect>(command) || std::holds_alternative<cmd::ReadScopeSettings>(command) ||
      std::holds_alternative<cmd::SetMeterPace>(command)) {
    return 0;
  }
  // Turning the scope's output on takes two frames: the scope, then its CI-V output.
  if (const auto* output = std::get_if<cmd::SetScopeOutput>(&command)) return output->on ? 2 : 1;
  return 1;
}

bool may_repeat(const RadioCommand& command) {
  // A text written twice would be sent twice.
  if (std::holds_alternative<cmd::SwapVfo>(command) || std::holds_alternative<cmd::SendMorse>(command)) return false;
  // Releasing the key may be repeated, pressing it may not.
  if (const auto* ptt = std::get_if<cmd::SetPtt>(&command)) return !ptt->on;
  return answers_expected(command) > 0;
}

// The last handler takes the kinds not named above it, so a new setting compiles without a
// read-back until it gets its own line.
std::optional<ReadBack> read_back_of(const RadioCommand& command) {
  return std::visit(
      Overloaded{
          [](const cmd::SetFrequency& c) -> MaybeReadBack { return ReadBack{Poll::Frequency, evt::Frequency{c.hz}}; },
          [](const cmd::SetMode& c) -> MaybeReadBack {
            // The false is only a filler for the data flag, which reading_matches leaves out for
            // this kind.
            return ReadBack{Poll::ModeFilter, evt::ModeFilter{false, c.mode, c.filter}};
          },
          [](const cmd::SetSplit& c) -> MaybeReadBack { return ReadBack{Poll::Split, evt::Split{c.on}}; },
          [](const cmd::SetOtherFrequency& c) -> MaybeReadBack {
            return ReadBack{Poll::OtherFrequency, evt::OtherFrequency{c.hz}};
          },
          [](const cmd::SetOtherMode& c) -> MaybeReadBack {
            return ReadBack{Poll::OtherModeFilter, evt::OtherModeFilter{c.data, c.mode, c.filter}};
          },
          [](const cmd::SetLevel& c) -> MaybeReadBack {
            return ReadBack{level_poll(c.level), evt::Level{c.level, c.value}};
          },
          [](const cmd::SetSwitch& c) -> MaybeReadBack {
            return ReadBack{switch_poll(c.which), evt::Switch{c.which, c.on}};
          },
          [](const cmd::SetPreamp& c) -> MaybeReadBack { return ReadBack{Poll::Preamp, evt::Preamp{c.value}}; },
          [](const cmd::SetAttenuator& c) -> MaybeReadBack {
            return ReadBack{Poll::Attenuator, evt::Attenuator{c.on}};
          },
          [](const cmd::SetAgc& c) -> MaybeReadBack { return ReadBack{Poll::Agc, evt::Agc{c.value}}; },
          // "Tuning" reads as on: the tuner was switched on and is at work.
          [](const cmd::SetTuner& c) -> MaybeReadBack { return ReadBack{Poll::Tuner, evt::Tuner{c.on}}; },
          [](const auto&) -> MaybeReadBack { return std::nullopt; },
      },
      command);
}

// Readings of different kinds do not match: they pass both pairs of tests and compare unequal as
// variants. An OtherModeFilter also goes to that last comparison, not to the one that leaves out
// the data flag.
bool reading_matches(const RadioEvent& reading, const RadioEvent& expected) {
  const auto* heard_hz = std::get_if<evt::Frequency>(&reading);
  const auto* asked_hz = std::get_if<evt::Frequency>(&expected);
  if (heard_hz && asked_hz) return heard_hz->hz == asked_hz->hz;
  const auto* heard_mode = std::get_if<evt::ModeFilter>(&reading);
  const auto* asked_mode = std::get_if<evt::ModeFilter>(&expected);
  if (heard_mode && asked_mode) return heard_mode->mode == asked_mode->mode && heard_mode->filter == asked_mode->filter;
  return reading == expected;
}

}  // namespace ondalink::civ
