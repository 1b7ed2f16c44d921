#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ondalink {

enum class StartAction : std::uint8_t { OpenWindow, PrintHelp, PrintVersion };

// What the command line asks for.
struct CommandLine {
  StartAction action = StartAction::OpenWindow;
  // The value of --data-dir as typed, "xdg" included; none: the working directory.
  std::optional<std::string> data_dir;
  // Set when the arguments cannot be used: "unknown option '--foo'". The program
  // says it on standard error and exits with kUsageExitStatus.
  std::string error;
};

inline constexpr int kUsageExitStatus = 2;

// Names a file where every line a sharing client sends, and each answer, are appended.
inline constexpr const char* kProtocolLogVariable = "ONDALINK_RIGCTL_LOG";

// Reads the arguments after the program name. --help wins over --version, which
// wins over starting the window; the last --data-dir counts.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// The options and the environment variables read, in English then in French.
std::string help_text();
// "ondalink <version>\n".
std::string version_text();

}  // namespace ondalink
