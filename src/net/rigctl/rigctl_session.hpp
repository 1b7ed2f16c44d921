#pragma once

#include <string>
#include <string_view>

#include "net/rigctl/command_handlers.hpp"
#include "net/rigctl/rig_backend.hpp"

namespace ondalink::rigctl {

struct Request;

// One client of the rigctld text protocol: turns its lines into answer text, reading and
// setting the radio through the backend. Used on one thread; the backend outlives it.
class RigctlSession {
 public:
  explicit RigctlSession(RigBackend& backend) : backend_(backend) {}

  // The whole answer to one line (given without its newline), possibly empty.
  std::string answer(std::string_view line);
  // After q, Q or \quit: the connection closes once the answer is sent.
  bool wants_close() const { return wants_close_; }
  // The client has gone: a transmitter this client keyed is released at once.
  void end();

 private:
  std::string answer_request(const Request& request);

  RigBackend& backend_;
  bool wants_close_ = false;
  SessionState state_;
};

}  // namespace ondalink::rigctl
