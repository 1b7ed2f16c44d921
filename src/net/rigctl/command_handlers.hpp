#pragma once

#include "net/rigctl/answer_format.hpp"
#include "net/rigctl/request_parser.hpp"
#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

// Runs one radio command (not \chk_vfo, \dump_state, \get_powerstat or quit) whose arguments are all present,
// against a connected radio. `keyed` follows this client's PTT sets that took.
Outcome run_command(const Request& request, RigBackend& backend, const RigSnapshot& rig, bool& keyed);

}  // namespace ondalink::rigctl
