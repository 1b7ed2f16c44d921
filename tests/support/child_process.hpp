#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "support/outcome.hpp"

namespace ondalink::test_support {

// How a child process ended.
struct ProcessEnd {
  enum class Way { Exited, KilledBySignal, KilledAfterTimeout };
  Way way = Way::Exited;
  int value = 0;  // the exit status, or the signal that ended the process

  static ProcessEnd exited(int status) { return {Way::Exited, status}; }
  friend bool operator==(const ProcessEnd&, const ProcessEnd&) = default;
};
std::ostream& operator<<(std::ostream& out, const ProcessEnd& end);

struct SpawnRequest {
  std::vector<std::string> argv;         // argv[0] is looked up in the caller's PATH when it has no slash
  std::vector<std::string> environment;  // "NAME=value"; the child sees nothing else
  std::filesystem::path working_directory;  // empty: the caller's
  std::filesystem::path stdout_path;        // empty: /dev/null
  std::filesystem::path stderr_path;        // empty: /dev/null
  struct InheritedFd {
    int parent_fd;
    int child_fd;
  };
  std::vector<InheritedFd> inherited_fds;  // every other descriptor is closed on exec
};

// A spawned process that is always reaped: the destructor kills it if it still runs.
class ChildProcess {
 public:
  static Outcome<ChildProcess> spawn(const SpawnRequest& request);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }

  // Whether the process has ended, without waiting.
  std::optional<ProcessEnd> poll();
  // Waits up to the time-out; the process keeps running if it does not end in time.
  std::optional<ProcessEnd> wait_for(std::chrono::milliseconds timeout);
  // Waits up to the time-out, then kills the process.
  ProcessEnd wait_or_kill(std::chrono::milliseconds timeout);
  // Asks the process to stop with SIGTERM and kills it if it has not ended after the grace period.
  ProcessEnd terminate(std::chrono::milliseconds grace);

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  void kill_and_reap();

  pid_t pid_ = -1;
  std::optional<ProcessEnd> end_;
};

// The executable `name` in a directory of PATH, if any.
std::optional<std::filesystem::path> find_on_path(const std::string& name);

}  // namespace ondalink::test_support
