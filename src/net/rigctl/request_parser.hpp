#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "net/rigctl/command_table.hpp"

namespace ondalink::rigctl {

// One command of a client's line. The arguments point into the line.
struct Request {
  std::optional<CommandInfo> command;  // nullopt: a command this server does not know
  std::array<std::string_view, 2> arguments{};
  std::uint8_t argument_count = 0;  // those present; fewer than the command takes when the line ended
  // '\0' for the default answer form; otherwise the extended form, each record ending with this.
  char separator = '\0';

  bool arguments_missing() const { return command && argument_count < command->argument_count; }
  bool extended() const { return separator != '\0'; }
};

// Beyond this many commands the rest of a line is dropped, so one line's answer stays bounded.
inline constexpr std::size_t kMaxRequestsPerLine = 32;

struct ParsedLine {
  std::vector<Request> requests;
  bool truncated = false;  // commands were dropped past kMaxRequestsPerLine
};

// A line without its newline; a trailing "\r" is ignored. Commands follow one another
// on the line as rigctld reads them: "F 7100000 f", "fm", "+\get_freq". An unknown
// command ends the line, since how many arguments it takes is unknown; so does a text
// to send ("b CQ DE F4XYZ"), which runs to the line's end.
ParsedLine parse_line(std::string_view line);

}  // namespace ondalink::rigctl
