/*
 * Runs the rigctl found on PATH as a child process, calling back on the caller's thread between
 * short waits if asked to, and returns how it ended with the two output streams it left in scratch
 * files.
 */
#include "support/rigctl_runner.hpp"

#include "support/scratch_directory.hpp"

namespace ondalink::test_support {

namespace {
// Opening the rig takes Hamlib a few hundred milliseconds; a busy machine may need far more.
constexpr auto kRigctlTimeout = std::chrono::seconds(60);
}  // namespace

std::optional<RigctlRunner> RigctlRunner::find(std::filesystem::path scratch) {
  auto program = find_on_path("rigctl");
  if (!program) return std::nullopt;
  return RigctlRunner(std::move(*program), std::move(scratch));
}

RigctlRunner::Run RigctlRunner::run(const std::vector<std::string>& arguments,
                                    const std::function<void()>& while_running) const {
  SpawnRequest request;
  request.argv = {program_.string()};
  request.argv.insert(request.argv.end(), arguments.begin(), arguments.end());
  request.environment = {"HOME=" + scratch_.string()};
  request.working_directory = scratch_;
  request.stdout_path = scratch_ / "rigctl.out";
  request.stderr_path = scratch_ / "rigctl.err";
  auto process = ChildProcess::spawn(request);
  // -1 cannot be a real exit status, which lies in 0 to 255, so it marks a failed spawn, with the
  // reason in err.
  if (!process) return {ProcessEnd{ProcessEnd::Way::Exited, -1}, {}, process.error().message};
  std::optional<ProcessEnd> end;
  if (while_running) {
    const auto deadline = std::chrono::steady_clock::now() + kRigctlTimeout;
    while (!(end = process->wait_for(std::chrono::milliseconds(2))) && std::chrono::steady_clock::now() < deadline) {
      while_running();
    }
  }
  // Reached with end empty when there was no callback or its 60 seconds ran out; this wait then
  // allows 60 more before the kill.
  if (!end) end = process->wait_or_kill(kRigctlTimeout);
  return {*end, read_text_file(scratch_ / "rigctl.out"), read_text_file(scratch_ / "rigctl.err")};
}

}  // namespace ondalink::test_support
