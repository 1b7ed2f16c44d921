#pragma once

namespace ondalink {

// The whole program: reads the command line, prints the help or the version, or
// finds the data directory and opens the window. Returns the exit status.
int run_program(int argc, char** argv);

}  // namespace ondalink
