// Hamlib's rigctl, with its IC-7300 model, drives ondalink-sim as it drives the radio.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "support/child_process.hpp"
#include "support/polling.hpp"
#include "support/rigctl_runner.hpp"
#include "support/scratch_test.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::ProcessEnd;
using test_support::read_text_file;
using test_support::ScratchDirectory;
using test_support::SpawnRequest;

// The number a reading starts with; 0 when there is none.
double number_in(const std::string& text) { return std::strtod(text.c_str(), nullptr); }

class RigctlAgainstSim : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (HasFatalFailure()) return;
    runner_ = test_support::RigctlRunner::find(scratch_->path());
    if (!runner_) GTEST_SKIP() << test_support::RigctlRunner::kMissing;

    SpawnRequest request;
    request.argv = {ONDALINK_SIM_PATH};
    request.stdout_path = scratch_->path() / "sim.out";
    request.stderr_path = scratch_->path() / "sim.err";
    auto sim = ChildProcess::spawn(request);
    ASSERT_TRUE(sim) << sim.error().message;
    sim_.emplace(std::move(*sim));

    // The simulator prints the pseudo-terminal's path on its first line.
    const auto first_line = test_support::poll_until(10s, [&]() -> std::optional<std::string> {
      const std::string out = read_text_file(scratch_->path() / "sim.out");
      const auto end = out.find('\n');
      if (end == std::string::npos) return std::nullopt;
      return out.substr(0, end);
    });
    ASSERT_TRUE(first_line) << "ondalink-sim printed no device; stderr: "
                            << read_text_file(scratch_->path() / "sim.err");
    device_ = *first_line;
  }

  void TearDown() override {
    if (sim_) {
      EXPECT_EQ(sim_->terminate(5s), ProcessEnd::exited(0));
    }
  }

  // Runs one rigctl command in a process of its own, so every reading comes from the
  // radio and none from Hamlib's cache; gives back its standard output.
  std::string rigctl(const std::vector<std::string>& command) {
    std::vector<std::string> arguments = {"-m", "3073", "-r", device_, "-s", "115200"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    const auto run = runner_->run(arguments);
    EXPECT_EQ(run.end, ProcessEnd::exited(0)) << command[0];
    EXPECT_EQ(run.err, "") << command[0];
    return run.out;
  }

  std::optional<test_support::RigctlRunner> runner_;
  std::optional<ChildProcess> sim_;
  std::string device_;
};

TEST_F(RigctlAgainstSim, SetsAndReadsFrequency) {
  EXPECT_EQ(rigctl({"f"}), "14074000\n");
  EXPECT_EQ(rigctl({"F", "7100000"}), "");
  EXPECT_EQ(rigctl({"f"}), "7100000\n");
}

// The passband goes to the selected filter's width (1A 03) and comes back from it.
TEST_F(RigctlAgainstSim, SetsAndReadsModeWithPassband) {
  EXPECT_EQ(rigctl({"m"}), "USB\n3000\n");
  EXPECT_EQ(rigctl({"M", "USB", "2400"}), "");
  EXPECT_EQ(rigctl({"m"}), "USB\n2400\n");
  EXPECT_EQ(rigctl({"M", "PKTUSB", "1800"}), "");
  EXPECT_EQ(rigctl({"m"}), "PKTUSB\n1800\n");
  EXPECT_EQ(rigctl({"M", "CW", "500"}), "");
  EXPECT_EQ(rigctl({"m"}), "CW\n500\n");
  EXPECT_EQ(rigctl({"M", "LSB", "0"}), "");  // 0: the mode's normal passband, 2.4 kHz in SSB
  EXPECT_EQ(rigctl({"m"}), "LSB\n2400\n");
}

TEST_F(RigctlAgainstSim, KeysAndUnkeysTheTransmitter) {
  EXPECT_EQ(rigctl({"T", "1"}), "");
  EXPECT_EQ(rigctl({"t"}), "1\n");
  EXPECT_EQ(rigctl({"T", "0"}), "");
  EXPECT_EQ(rigctl({"t"}), "0\n");
}

// Hamlib scales the radio's 0 to 255 to 0.0 to 1.0: 0.5 is sent as 127.
TEST_F(RigctlAgainstSim, SetsAndReadsRfPower) {
  EXPECT_DOUBLE_EQ(number_in(rigctl({"l", "RFPOWER"})), 1.0);
  EXPECT_EQ(rigctl({"L", "RFPOWER", "0.5"}), "");
  EXPECT_NEAR(number_in(rigctl({"l", "RFPOWER"})), 0.5, 1.0 / 255);
}

}  // namespace
}  // namespace ondalink
