/*
 * Exercises the POSIX serial port against an actual terminal device, and Wakeup against actual
 * threads and clocks. The fixture opens a terminal, then the port on its device path, and each
 * port test writes or hangs up at the far end and looks at what a read reports. The Wakeup test
 * needs no port: it tells a signal from a passed deadline by the result of the wait.
 */
#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "comm/serial_port.hpp"
#include "base/wakeup.hpp"
#include "support/polling.hpp"
#include "pseudo_terminal.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Status = SerialPort::ReadStatus;

// The port opened on a real pseudo-terminal whose far end the test holds.
class PosixSerialPortTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto terminal = sim::PseudoTerminal::open(error);
    ASSERT_TRUE(terminal) << error;
    terminal_.emplace(std::move(*terminal));
    auto opened = open_serial_port(terminal_->device_path(), 115200);
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests may use port_
    // without checking it.
    ASSERT_TRUE(opened.port) << opened.error;
    port_ = std::move(opened.port);
  }

  SerialPort::ReadResult read() { return port_->read_available(buffer_); }

  std::optional<sim::PseudoTerminal> terminal_;
  std::unique_ptr<SerialPort> port_;
  std::array<std::uint8_t, 64> buffer_{};
};

TEST_F(PosixSerialPortTest, AReadTakesWhatHasArrivedWithoutWaiting) {
  EXPECT_EQ(read().status, Status::Empty);

  const std::array<std::uint8_t, 3> sent = {0xFE, 0xFE, 0xFD};
  terminal_->write(sent);
  const auto result = test_support::poll_until(5s, [&]() -> std::optional<SerialPort::ReadResult> {
    // Only Empty keeps the poll going. An Error ends it too, so a broken port fails on the status
    // below at once, not after five seconds.
    auto r = read();
    if (r.status == Status::Empty) return std::nullopt;
    return r;
  });
  ASSERT_TRUE(result);
  ASSERT_EQ(result->status, Status::Data);
  EXPECT_EQ(std::vector(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(result->count)),
            std::vector(sent.begin(), sent.end()));
  EXPECT_EQ(read().status, Status::Empty);
}

TEST_F(PosixSerialPortTest, AHungUpLineIsAnErrorNotAnEmptyRead) {
  terminal_->hang_up();
  const auto result = read();
  EXPECT_EQ(result.status, Status::Error);
  EXPECT_FALSE(result.error.empty());
}

TEST(Wakeup, AWaitEndsOnTheDeadlineOrOnASignalWhichItTakes) {
  const Wakeup wake;
  EXPECT_FALSE(wake.wait_until(Clock::now() + 20ms));
  EXPECT_FALSE(wake.wait_until(Clock::now() - 1s)) << "a deadline already past does not block";

  std::thread waker([&] {
    std::this_thread::sleep_for(30ms);
    wake.signal();
  });
  // The deadline is far beyond the 30 ms the waker sleeps, so true here means the signal ended the
  // wait.
  EXPECT_TRUE(wake.wait_until(Clock::now() + 60s));
  waker.join();
  EXPECT_FALSE(wake.wait_until(Clock::now() + 20ms)) << "the signal was taken";

  wake.signal();
  wake.signal();
  EXPECT_TRUE(wake.wait_until(Clock::now() + 60s)) << "a signal given before the wait is kept";
  EXPECT_FALSE(wake.wait_until(Clock::now() + 20ms)) << "signals given together wake once";
}

}  // namespace
}  // namespace ondalink
