#pragma once

#include <cstdint>

namespace ondalink::rigctl {

// Why a command did not succeed. Each answers "RPRT n" with the code Hamlib's own
// rigctld gives in the same situation, so that a client reports it as it would
// report the radio's.
enum class Failure : std::uint8_t {
  None,
  UnknownCommand,  // a command this server does not know
  BadArgument,     // missing, malformed or out of range; an unknown level or function read
  NotAvailable,    // a level or function this server cannot set (a meter, an unknown name)
  Rejected,        // the radio or the program refused the change
  IoError,         // no radio: the program is not connected to it
  TimedOut,        // the radio is connected but silent: not heard yet, or no longer answering
};

struct FailureCode {
  Failure failure;
  int rprt;  // the negated Hamlib error number
};

// The one place these numbers live. Hamlib's rigctld (4.5, the dummy rig, `rigctld -m 1`)
// answers "l FOO", "F abc", "T 9" with -1 (RIG_EINVAL) and "L FOO 1", "L STRENGTH 1",
// "U FOO 1" with -11 (RIG_ENAVAIL). For a command it does not know it writes nothing
// to the client at all, which leaves the client waiting for its time-out; this server
// answers RIG_ENIMPL (-4), Hamlib's "function not implemented", at once instead.
// A lost port is RIG_EIO (-6) and a radio that does not answer RIG_ETIMEOUT (-5), as
// Hamlib's serial backends report them; a refusal is RIG_ERJCTD (-9).
inline constexpr FailureCode kFailureCodes[] = {
    {Failure::None, 0},          {Failure::UnknownCommand, -4}, {Failure::BadArgument, -1},
    {Failure::NotAvailable, -11}, {Failure::Rejected, -9},       {Failure::IoError, -6},
    {Failure::TimedOut, -5},
};

constexpr int rprt_code(Failure failure) {
  for (const FailureCode& entry : kFailureCodes) {
    if (entry.failure == failure) return entry.rprt;
  }
  return -1;
}

}  // namespace ondalink::rigctl
