#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "support/child_process.hpp"
#include "support/outcome.hpp"

namespace ondalink::test_support {

// A private X server (Xvfb, 1280x1024x24, no TCP, no access control) that lives
// as long as this object. The failure reports program_missing when Xvfb is not installed.
class XvfbServer {
 public:
  // log_path receives the server's own output; it helps when the server fails.
  static Outcome<XvfbServer> start(const std::filesystem::path& log_path,
                                   std::chrono::milliseconds timeout);

  XvfbServer(XvfbServer&&) noexcept = default;
  XvfbServer& operator=(XvfbServer&&) noexcept = default;
  ~XvfbServer();

  // The value for DISPLAY, e.g. ":1".
  const std::string& display_name() const { return display_name_; }

 private:
  XvfbServer(ChildProcess process, std::string display_name)
      : process_(std::move(process)), display_name_(std::move(display_name)) {}

  ChildProcess process_;
  std::string display_name_;
};

}  // namespace ondalink::test_support
