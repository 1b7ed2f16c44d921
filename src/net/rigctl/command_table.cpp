/*
 * Maps the names a client may send to a command, its argument count and its flags. Two lookups
 * scan one constant table from the top, one by single character and one by long name. Both return
 * a copy of the matching row, or nullopt for a name that has none.
 */
#include "net/rigctl/command_table.hpp"

#include <array>

namespace ondalink::rigctl {
namespace {

// Rows are filled by position: argument count, then reads_radio, then takes_rest_of_line, which is
// why send_morse spells out false to reach the last flag. Quit has two rows so that both q and Q
// find it.
constexpr std::array kCommands{
    CommandInfo{Command::GetFreq, 'f', "get_freq", 0, true},
    CommandInfo{Command::SetFreq, 'F', "set_freq", 1},
    CommandInfo{Command::GetMode, 'm', "get_mode", 0, true},
    CommandInfo{Command::SetMode, 'M', "set_mode", 2},
    CommandInfo{Command::GetVfo, 'v', "get_vfo", 0, true},
    CommandInfo{Command::SetVfo, 'V', "set_vfo", 1},
    CommandInfo{Command::GetPtt, 't', "get_ptt", 0, true},
    CommandInfo{Command::SetPtt, 'T', "set_ptt", 1},
    CommandInfo{Command::GetSplitVfo, 's', "get_split_vfo", 0, true},
    CommandInfo{Command::SetSplitVfo, 'S', "set_split_vfo", 2},
    CommandInfo{Command::GetSplitFreq, 'i', "get_split_freq", 0, true},
    CommandInfo{Command::SetSplitFreq, 'I', "set_split_freq", 1},
    CommandInfo{Command::GetSplitMode, 'x', "get_split_mode", 0, true},
    CommandInfo{Command::SetSplitMode, 'X', "set_split_mode", 2},
    CommandInfo{Command::GetLevel, 'l', "get_level", 1, true},
    CommandInfo{Command::SetLevel, 'L', "set_level", 2},
    CommandInfo{Command::GetFunc, 'u', "get_func", 1, true},
    CommandInfo{Command::SetFunc, 'U', "set_func", 2},
    CommandInfo{Command::ChkVfo, '\0', "chk_vfo", 0},
    CommandInfo{Command::DumpState, '\0', "dump_state", 0},
    CommandInfo{Command::DumpCaps, '1', "dump_caps", 0},
    CommandInfo{Command::GetVfoInfo, '\0', "get_vfo_info", 1, true},
    CommandInfo{Command::GetRigInfo, '\0', "get_rig_info", 0, true},
    CommandInfo{Command::GetPowerstat, '\0', "get_powerstat", 0},
    CommandInfo{Command::GetLockMode, '\0', "get_lock_mode", 0},
    CommandInfo{Command::SendMorse, 'b', "send_morse", 1, false, true},
    CommandInfo{Command::StopMorse, '\0', "stop_morse", 0},
    CommandInfo{Command::Quit, 'q', "quit", 0},
    CommandInfo{Command::Quit, 'Q', "quit", 0},
};

}  // namespace

std::optional<CommandInfo> find_short_command(char name) {
  // '\0' marks a row without a short name, so without this check a NUL byte would match chk_vfo,
  // the first such row.
  if (name == '\0') return std::nullopt;
  for (const CommandInfo& info : kCommands) {
    // Case matters: f finds get_freq, F finds set_freq.
    if (info.short_name == name) return info;
  }
  return std::nullopt;
}

std::optional<CommandInfo> find_long_command(std::string_view name) {
  for (const CommandInfo& info : kCommands) {
    // The whole name must match, without its backslash.
    if (info.long_name == name) return info;
  }
  return std::nullopt;
}

}  // namespace ondalink::rigctl
