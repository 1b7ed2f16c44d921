/*
 * Answers a client's line by parsing it into requests and joining their answers in order. Commands
 * that need no radio state are answered directly; the rest take a snapshot, pass the connection
 * and argument checks, and reach the command handlers. The session also remembers whether this
 * client keyed the transmitter, so that its departure can release it.
 */
#include "net/rigctl/rigctl_session.hpp"

#include "net/rigctl/answer_format.hpp"
#include "net/rigctl/command_handlers.hpp"
#include "net/rigctl/dump_caps.hpp"
#include "net/rigctl/dump_state.hpp"
#include "net/rigctl/request_parser.hpp"

namespace ondalink::rigctl {

std::string RigctlSession::answer(std::string_view line) {
  if (wants_close_) return {};
  const ParsedLine parsed = parse_line(line);
  std::string text;
  for (const Request& request : parsed.requests) {
    text += answer_request(request);
    // Requests after a quit on the same line get no answer.
    if (wants_close_) return text;
  }
  // An empty request has no separator, so the dropped commands are reported by one failure in the
  // default form.
  if (parsed.truncated) text += format_answer(Request{}, {Failure::BadArgument, {}});
  return text;
}

void RigctlSession::end() {
  if (!state_.keyed) return;
  // Cleared before the backend call, so a second end() does not unkey again.
  state_.keyed = false;
  backend_.set_ptt(false);
}

std::string RigctlSession::answer_request(const Request& request) {
  if (!request.command) return format_answer(request, {Failure::UnknownCommand, {}});
  switch (request.command->command) {
    case Command::Quit:
      wants_close_ = true;
      return "RPRT 0\n";
    // rigctld answers this one without the echo and report of the extended form; "CHKVFO 0"
    // instead would make Hamlib's client name a VFO in every command.
    case Command::ChkVfo: return request.extended() ? "ChkVFO: 0\n" : "0\n";
    case Command::DumpState:
      if (!request.extended()) return dump_state_text();
      return "dump_state:" + std::string(1, request.separator) + dump_state_text() + "RPRT 0\n";
    // As rigctld: the listing, then the report in both forms.
    case Command::DumpCaps:
      if (!request.extended()) return dump_caps_text() + "RPRT 0\n";
      return "dump_caps:" + std::string(1, request.separator) + dump_caps_text() + "RPRT 0\n";
    default: break;
  }
  // Taken afresh for each request, so a later command on the line does not work from the snapshot
  // of an earlier one.
  const RigSnapshot rig = backend_.snapshot();
  Outcome outcome;
  // Comes ahead of the failure checks, so the power status gets a value even when the radio is
  // disconnected or silent.
  if (request.command->command == Command::GetPowerstat) {
    outcome.fields = {{"Power Status", rig.connected && rig.silent ? "0" : "1"}};
  } else if (!rig.connected) {
    outcome.failure = Failure::IoError;
  } else if (rig.silent && request.command->reads_radio) {
    outcome.failure = Failure::TimedOut;
  } else if (request.arguments_missing()) {
    outcome.failure = Failure::BadArgument;
  } else {
    outcome = run_command(request, backend_, rig, state_);
  }
  return format_answer(request, outcome);
}

}  // namespace ondalink::rigctl
