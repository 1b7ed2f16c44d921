#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"

namespace ondalink::test_support {

// Hamlib's rigctl as the station programs' stand-in, run as a process of its own.
class RigctlRunner {
 public:
  // Nothing when rigctl is not installed (Debian's libhamlib-utils).
  static std::optional<RigctlRunner> find(std::filesystem::path scratch);

  struct Run {
    ProcessEnd end;
    std::string out;
    std::string err;
  };
  // rigctl with `arguments` (rig options, then commands), its home and files in the
  // scratch directory; `while_running` is called every few milliseconds until it ends.
  Run run(const std::vector<std::string>& arguments, const std::function<void()>& while_running = {}) const;

  static constexpr const char* kMissing =
      "rigctl is not on PATH (Hamlib's libhamlib-utils; scripts/setup.sh test installs it)";

 private:
  RigctlRunner(std::filesystem::path program, std::filesystem::path scratch)
      : program_(std::move(program)), scratch_(std::move(scratch)) {}

  std::filesystem::path program_;
  std::filesystem::path scratch_;
};

}  // namespace ondalink::test_support
