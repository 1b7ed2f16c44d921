#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondalink::rigctl {

enum class Command : std::uint8_t {
  GetFreq,
  SetFreq,
  GetMode,
  SetMode,
  GetVfo,
  SetVfo,
  GetPtt,
  SetPtt,
  GetSplitVfo,
  SetSplitVfo,
  GetSplitFreq,
  SetSplitFreq,
  GetSplitMode,
  SetSplitMode,
  GetLevel,
  SetLevel,
  GetFunc,
  SetFunc,
  ChkVfo,
  DumpState,
  DumpCaps,
  GetVfoInfo,
  GetRigInfo,
  GetPowerstat,
  GetLockMode,
  SendMorse,
  StopMorse,
  Quit,
};

struct CommandInfo {
  Command command;
  char short_name;  // '\0' when the command has only a long name
  std::string_view long_name;  // without the backslash
  std::uint8_t argument_count;
  // Answers with what the radio reports: a time-out while the radio is silent.
  bool reads_radio = false;
  // Its one argument is the rest of the line, spaces and all (a text to send).
  bool takes_rest_of_line = false;
};

std::optional<CommandInfo> find_short_command(char name);
std::optional<CommandInfo> find_long_command(std::string_view name);

}  // namespace ondalink::rigctl
