#pragma once

namespace ondalink {

// Opens the window, builds the application and runs it until the window closes.
// Returns the process exit status: 0 after a normal close, 1 when the window
// system or OpenGL could not start (the reason is written to standard error).
int run_window_shell();

}  // namespace ondalink
