/*
 * Starts a program with its own files, environment and signal handling, and sees to it that it is
 * reaped. spawn() gathers file actions and attributes, then hands them to posix_spawnp(). A
 * ChildProcess owns its pid: poll() asks without blocking and records the end in end_, and the
 * calls that wait or kill build on it. Once the end is recorded the pid is neither waited for nor
 * signalled again, since the system may give it to another process.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <cstring>
#include <utility>

#include "support/polling.hpp"

namespace ondalink::test_support {

namespace {

// Takes the status of a child that has ended; the waitpid() calls here do not ask for stopped
// children, so no third case arises.
ProcessEnd decode_wait_status(int status) {
  if (WIFSIGNALED(status)) return {ProcessEnd::Way::KilledBySignal, WTERMSIG(status)};
  return ProcessEnd::exited(WEXITSTATUS(status));
}

// The pointers borrow from `strings`, which must outlive them unchanged. The null entry marks the
// end of the list for posix_spawnp().
std::vector<char*> to_c_strings(const std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  pointers.reserve(strings.size() + 1);
  for (const std::string& s : strings) pointers.push_back(const_cast<char*>(s.c_str()));
  pointers.push_back(nullptr);
  return pointers;
}

std::string output_path_or_null(const std::filesystem::path& path) {
  return path.empty() ? std::string("/dev/null") : path.string();
}

// Pairs each init with one destroy on every way out of spawn(); a copy would destroy the same
// object twice.
class FileActions {
 public:
  FileActions() { posix_spawn_file_actions_init(&actions_); }
  FileActions(const FileActions&) = delete;
  FileActions& operator=(const FileActions&) = delete;
  ~FileActions() { posix_spawn_file_actions_destroy(&actions_); }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_;
};

class SpawnAttributes {
 public:
  SpawnAttributes() { posix_spawnattr_init(&attributes_); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes_); }
  posix_spawnattr_t* get() { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};

// The child starts with default signal handling and nothing blocked, whatever
// the test runner (or a sanitizer runtime) set up for itself.
int reset_signals(posix_spawnattr_t* attributes) {
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  int error = posix_spawnattr_setsigdefault(attributes, &all);
  if (error == 0) error = posix_spawnattr_setsigmask(attributes, &none);
  // Without these flags the two sets above would be stored but ignored.
  if (error == 0) error = posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
  return error;
}

// The child carries these out in the order they are added. The copies come after the opens, so an
// inherited descriptor mapped to 0, 1 or 2 replaces the file there. The directory changes last, so
// relative output paths are taken from the parent's directory. After an error nothing more is
// added.
int describe_file_actions(posix_spawn_file_actions_t* actions, const SpawnRequest& request,
                          const std::string& stdout_path, const std::string& stderr_path) {
  int error = posix_spawn_file_actions_addopen(actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (error == 0) {
    error = posix_spawn_file_actions_addopen(actions, STDOUT_FILENO, stdout_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  if (error == 0) {
    error = posix_spawn_file_actions_addopen(actions, STDERR_FILENO, stderr_path.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0644);
  }
  for (const auto& fd : request.inherited_fds) {
    if (error == 0) error = posix_spawn_file_actions_adddup2(actions, fd.parent_fd, fd.child_fd);
  }
  if (error == 0 && !request.working_directory.empty()) {
    error = posix_spawn_file_actions_addchdir_np(actions, request.working_directory.c_str());
  }
  return error;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const ProcessEnd& end) {
  switch (end.way) {
    case ProcessEnd::Way::Exited:
      return out << "exited with status " << end.value;
    case ProcessEnd::Way::KilledBySignal:
      return out << "ended by signal " << end.value << " (" << strsignal(end.value) << ")";
    case ProcessEnd::Way::KilledAfterTimeout:
      return out << "killed after the time-out";
  }
  return out;
}

Outcome<ChildProcess> ChildProcess::spawn(const SpawnRequest& request) {
  if (request.argv.empty()) return Failure{"nothing to spawn: argv is empty"};
  const std::string stdout_path = output_path_or_null(request.stdout_path);
  const std::string stderr_path = output_path_or_null(request.stderr_path);

  FileActions actions;
  SpawnAttributes attributes;
  int error = describe_file_actions(actions.get(), request, stdout_path, stderr_path);
  if (error == 0) error = reset_signals(attributes.get());
  if (error != 0) return Failure{std::string("cannot prepare the spawn: ") + std::strerror(error)};

  std::vector<char*> argv = to_c_strings(request.argv);
  // Takes the place of the parent's environment: an empty list gives the child no variables at
  // all.
  std::vector<char*> environment = to_c_strings(request.environment);
  pid_t pid = -1;
  error = posix_spawnp(&pid, argv[0], actions.get(), attributes.get(), argv.data(), environment.data());
  if (error != 0) {
    return Failure{"cannot start " + request.argv[0] + ": " + std::strerror(error), error == ENOENT};
  }
  return ChildProcess(pid);
}

// A moved-from optional still holds a value, so both members are exchanged: the source is left
// without a child, and its destructor does nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), end_(std::exchange(other.end_, std::nullopt)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  // Without this check a move to itself would kill the child.
  if (this != &other) {
    kill_and_reap();
    pid_ = std::exchange(other.pid_, -1);
    end_ = std::exchange(other.end_, std::nullopt);
  }
  return *this;
}

ChildProcess::~ChildProcess() { kill_and_reap(); }

std::optional<ProcessEnd> ChildProcess::poll() {
  if (end_ || pid_ < 0) return end_;
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(pid_, &status, WNOHANG);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == pid_) end_ = decode_wait_status(status);
  return end_;
}

std::optional<ProcessEnd> ChildProcess::wait_for(std::chrono::milliseconds timeout) {
  if (pid_ < 0) return end_;
  return poll_until(timeout, [this] { return poll(); });
}

ProcessEnd ChildProcess::wait_or_kill(std::chrono::milliseconds timeout) {
  if (auto end = wait_for(timeout)) return *end;
  kill_and_reap();
  // Replaces the end that kill_and_reap() recorded, so that the caller learns of the time-out and
  // not of a plain SIGKILL.
  end_ = ProcessEnd{ProcessEnd::Way::KilledAfterTimeout, SIGKILL};
  return *end_;
}

ProcessEnd ChildProcess::terminate(std::chrono::milliseconds grace) {
  // Polls first so that a reaped pid gets no signal; kill() with -1 would reach every process the
  // user may signal.
  if (!poll() && pid_ > 0) ::kill(pid_, SIGTERM);
  return wait_or_kill(grace);
}

void ChildProcess::kill_and_reap() {
  if (pid_ < 0 || poll()) return;
  ::kill(pid_, SIGKILL);
  // SIGKILL cannot be caught, so a blocking wait is enough; without it the child would stay a
  // zombie.
  int status = 0;
  pid_t reaped;
  do {
    reaped = ::waitpid(pid_, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  if (reaped == pid_) end_ = decode_wait_status(status);
}

std::optional<std::filesystem::path> find_on_path(const std::string& name) {
  const char* path = std::getenv("PATH");
  if (!path) return std::nullopt;
  std::istringstream directories(path);
  for (std::string directory; std::getline(directories, directory, ':');) {
    // Shells read an empty entry as the current directory; here it is passed over.
    if (directory.empty()) continue;
    const std::filesystem::path candidate = std::filesystem::path(directory) / name;
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

}  // namespace ondalink::test_support
