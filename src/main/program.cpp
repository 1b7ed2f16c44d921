/*
 * Runs the start-up in order: arguments, data directory, start notice, optional protocol log,
 * window. Bad arguments end with status 2 and an unusable data directory with 1, both before a
 * window exists; help and version return 0 without touching the disk. What the later steps find is
 * gathered in one ShellStart, handed to run_window_shell, whose result becomes the exit status.
 */
#include "main/program.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "main/command_line.hpp"
#include "main/data_directory.hpp"
#include "main/serial_permission.hpp"
#include "main/start_notice.hpp"
#include "main/window_shell.hpp"

namespace ondalink {

int run_program(int argc, char** argv) {
  // Skips the program name, and copes with an argc of 0. The views point into argv, so no text is
  // copied.
  const std::vector<std::string_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  const CommandLine line = parse_command_line(arguments);
  if (!line.error.empty()) {
    std::fprintf(stderr, "ondalink: %s\nTry 'ondalink --help'.\n", line.error.c_str());
    return kUsageExitStatus;
  }
  switch (line.action) {
    case StartAction::PrintHelp:
      std::fputs(help_text().c_str(), stdout);
      return 0;
    case StartAction::PrintVersion:
      std::fputs(version_text().c_str(), stdout);
      return 0;
    case StartAction::OpenWindow:
      break;
  }

  std::error_code error;
  // The error_code form returns an empty path on failure instead of throwing.
  const std::filesystem::path working_directory = std::filesystem::current_path(error);
  const DataHomeEnvironment environment = DataHomeEnvironment::of_process();
  const DataDirectory data = choose_data_directory(line.data_dir, environment, working_directory);
  if (!data.error.empty()) {
    std::fprintf(stderr, "Error: %s\n", data.error.c_str());
    return 1;
  }
  ShellStart start;
  start.data_directory = data.path;
  start.notice = start_notice(data.path, working_directory, environment.home.value_or(""),
                              serial_permission_notice(probe_serial_access()));
  // A diagnostic: without its file the program runs as usual.
  if (const char* path = std::getenv(kProtocolLogVariable); path != nullptr && *path != '\0') {
    auto opened = net::ProtocolLog::open(path);
    if (!opened.log) std::fprintf(stderr, "ondalink: %s\n", opened.error.c_str());
    // Moved even after a failed open, which leaves start.protocol_log empty.
    start.protocol_log = std::move(opened.log);
  }
  return run_window_shell(start);
}

}  // namespace ondalink
