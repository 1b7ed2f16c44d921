#include "comm/command_answers.hpp"

#include <variant>

namespace ondalink::civ {

std::size_t answers_expected(const RadioCommand& command) {
  if (std::holds_alternative<cmd::Disconnect>(command) || std::holds_alternative<cmd::ReadScopeSettings>(command)) {
    return 0;
  }
  // Turning the scope's output on takes two frames: the scope, then its CI-V output.
  if (const auto* output = std::get_if<cmd::SetScopeOutput>(&command)) return output->on ? 2 : 1;
  return 1;
}

bool may_repeat(const RadioCommand& command) {
  if (std::holds_alternative<cmd::SwapVfo>(command)) return false;
  if (const auto* ptt = std::get_if<cmd::SetPtt>(&command)) return !ptt->on;
  return answers_expected(command) > 0;
}

}  // namespace ondalink::civ
