#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "net/server/protocol_log.hpp"

namespace ondalink {

// What the command line and the start-up checks decided.
struct ShellStart {
  std::filesystem::path data_directory;  // empty: the working directory
  std::string notice;                    // the first status text; empty for the usual one
  std::shared_ptr<net::ProtocolLog> protocol_log;  // ONDALINK_RIGCTL_LOG's file, when asked for
};

// Opens the window, builds the application and runs it until the window closes.
// Returns the process exit status: 0 after a normal close, 1 when the window
// system or OpenGL could not start (the reason is written to standard error).
int run_window_shell(const ShellStart& start = {});

}  // namespace ondalink
