#pragma once

#include <cstddef>
#include <optional>

#include "comm/civ_codec.hpp"
#include "radio/radio_command.hpp"
#include "radio/radio_event.hpp"

namespace ondalink::civ {

// How many OK (FB) or NG (FA) frames the radio sends back for a command: one for each
// setting frame; none for reads, which are answered with data, nor for Disconnect and SetMeterPace.
std::size_t answers_expected(const RadioCommand& command);

// Whether a command may be written again when its answer did not come back. Settings
// may: writing an absolute value twice leaves the radio as once. The swap may not (a
// second one undoes the first), nor may a key of itself: the link writes one again
// only while the operator still holds it.
bool may_repeat(const RadioCommand& command);

// How to learn whether the radio took a setting as written: the read to send
// after its OK, and the reading that says so. A byte changed inside a setting's
// frame on the way can make another value of it, which the radio takes and
// acknowledges alike (CI-V frames carry no checksum). Nothing for commands
// without a read: the key, the VFO selection (a bare 07 would select VFO mode),
// the scope.
struct ReadBack {
  Poll poll;
  RadioEvent reading;
};
std::optional<ReadBack> read_back_of(const RadioCommand& command);

// Whether a reading of the kind asked says what the read-back expects. The data
// flag of a mode is not part of it: the radio keeps it apart.
bool reading_matches(const RadioEvent& reading, const RadioEvent& expected);

}  // namespace ondalink::civ
