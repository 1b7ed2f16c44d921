#pragma once

#include <cstdint>
#include <optional>

#include "net/rigctl/answer_format.hpp"
#include "net/rigctl/request_parser.hpp"
#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

// What one client's commands leave for its next ones.
struct SessionState {
  bool keyed = false;  // this client's last PTT set that took was on
  // The VFO this client chose with V (0 = A, 1 = B), which its frequency and mode commands
  // address; nullopt: the radio's selected one. Choosing one changes nothing on the radio,
  // so Hamlib's client, which selects VFO B to read it and VFO A again, makes the
  // operator's receiver jump nowhere.
  std::optional<std::uint8_t> vfo;
};

// Runs one radio command (not \chk_vfo, \dump_state, \get_powerstat or quit) whose arguments
// are all present, against a connected radio.
Outcome run_command(const Request& request, RigBackend& backend, const RigSnapshot& rig, SessionState& session);

}  // namespace ondalink::rigctl
