#pragma once

#include <cstddef>

#include "comm/radio_command.hpp"

namespace ondalink::civ {

// How many OK (FB) or NG (FA) frames the radio sends back for a command: one for each
// setting frame; none for reads, which are answered with data, nor for Disconnect.
std::size_t answers_expected(const RadioCommand& command);

// Whether a command may be written again when its answer did not come back. Settings
// may: writing an absolute value twice leaves the radio as once. The swap may not (a
// second one undoes the first), nor may a key: the transmitter keys only as the
// operator presses, never on a retry.
bool may_repeat(const RadioCommand& command);

}  // namespace ondalink::civ
