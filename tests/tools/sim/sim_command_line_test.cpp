// ondalink-sim as a program: its options, and the lines typed on its standard input.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "comm/civ_codec.hpp"
#include "base/unique_fd.hpp"
#include "controller_line.hpp"
#include "support/child_process.hpp"
#include "support/polling.hpp"
#include "support/scratch_directory.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::Bytes;
using test_support::ChildProcess;
using test_support::ControllerLine;
using test_support::poll_until;
using test_support::ProcessEnd;
using test_support::read_text_file;
using test_support::to_radio;

// Runs the simulator as a child with a pipe as its standard input, then talks to it over the
// linked device: first at a wrong speed, then at its own, then after a replug. The write end stays
// open throughout, so the simulator sees no end of input.
TEST(OndalinkSim, OptionsAndInputLinesReachTheRadio) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  const std::filesystem::path dir = scratch->path();
  const std::filesystem::path link = dir / "ic7300";
  int pipe_ends[2];
  ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
  UniqueFd input_read(pipe_ends[0]);
  UniqueFd input(pipe_ends[1]);
  // The ASSERT inside leaves only this lambda, not the test. A short write counts as a failure
  // too.
  auto type = [&](const std::string& line) {
    ASSERT_EQ(::write(input.get(), line.data(), line.size()), static_cast<ssize_t>(line.size()));
  };

  test_support::SpawnRequest request;
  request.argv = {ONDALINK_SIM_PATH, "--baud", "9600", "--link", link.string()};
  request.stdout_path = dir / "sim.out";
  request.stderr_path = dir / "sim.err";
  request.inherited_fds = {{input_read.get(), STDIN_FILENO}};
  auto sim = ChildProcess::spawn(request);
  ASSERT_TRUE(sim) << sim.error().message;
  input_read.reset();

  const auto device = poll_until(10s, [&]() -> std::optional<std::string> {
    const std::string out = read_text_file(dir / "sim.out");
    if (out.find('\n') == std::string::npos) return std::nullopt;
    return out.substr(0, out.find('\n'));
  });
  ASSERT_TRUE(device) << read_text_file(dir / "sim.err");
  // Read at once, without polling: the link has to be in place by the time the device path is
  // printed.
  EXPECT_EQ(std::filesystem::read_symlink(link), *device);

  {
    // The inner scope closes this port before the same device is opened again at 9600.
    ControllerLine wrong_speed(link.string(), 115200);
    wrong_speed.send(to_radio({0x03}));
    const auto reading = wrong_speed.read_for(500ms);
    EXPECT_FALSE(reading.bytes.empty());
    EXPECT_TRUE(wrong_speed.frames(1, 0ms).empty());
  }

  ControllerLine line(link.string(), 9600);
  // Transceive goes off first, since the tuning that follows would otherwise send a report of its
  // own.
  type("transceive off\nf 7100000\n");
  // Asked until the new frequency shows: no report of it may come unasked before.
  std::vector<Bytes> frames;
  // Typed lines and serial requests reach the simulator by separate ways, so early answers may
  // still carry the old frequency. They are kept for the check below.
  const bool tuned = poll_until(3s, [&] {
    line.send(to_radio({0x03}));
    const auto answer = line.frames(1);
    frames.insert(frames.end(), answer.begin(), answer.end());
    return !answer.empty() && civ::parse_frame(answer.back(), false) == RadioEvent(evt::Frequency{7'100'000});
  });
  EXPECT_TRUE(tuned);
  // Byte 4 follows the two FE and the two addresses and holds the command; 03 marks an answer to
  // the read request.
  EXPECT_TRUE(std::all_of(frames.begin(), frames.end(), [](const Bytes& f) { return f.size() > 4 && f[4] == 0x03; }))
      << frames.size() << " frames";

  type("replug\n");
  EXPECT_TRUE(line.read_for(3s).failed);
  // The old port is still open here, so its device path can't be given out again and a changed
  // link target proves a new device.
  const bool moved = poll_until(3s, [&] { return std::filesystem::read_symlink(link) != *device; });
  EXPECT_TRUE(moved);
  ControllerLine replugged(link.string(), 9600);
  replugged.send(to_radio({0x03}));
  const auto answer = replugged.frames(1);
  ASSERT_EQ(answer.size(), 1u);
  EXPECT_EQ(civ::parse_frame(answer[0], false), RadioEvent(evt::Frequency{7'100'000}));

  EXPECT_EQ(sim->terminate(5s), ProcessEnd::exited(0));
  // is_symlink looks at the link itself; exists() would follow it and report false for a link left
  // dangling.
  EXPECT_FALSE(std::filesystem::is_symlink(link));
}

}  // namespace
}  // namespace ondalink
