#include <gtest/gtest.h>

#include <array>
#include <thread>

#include "comm/serial_port.hpp"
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
    ASSERT_TRUE(opened.port) << opened.error;
    port_ = std::move(opened.port);
  }

  SerialPort::ReadResult read(Clock::time_point deadline) { return port_->read(buffer_, deadline, wake_); }

  std::optional<sim::PseudoTerminal> terminal_;
  std::unique_ptr<SerialPort> port_;
  Wakeup wake_;
  std::array<std::uint8_t, 64> buffer_{};
};

TEST_F(PosixSerialPortTest, AWaitEndsOnTheDeadlineWithNothingThere) {
  EXPECT_EQ(read(Clock::now() + 20ms).status, Status::Timeout);
  EXPECT_EQ(read(Clock::now() - 1s).status, Status::Timeout) << "a deadline already past does not block";
}

TEST_F(PosixSerialPortTest, AWakeUpFromAnotherThreadEndsALongWaitAndIsTakenByIt) {
  std::thread waker([&] {
    std::this_thread::sleep_for(30ms);
    wake_.signal();
  });
  EXPECT_EQ(read(Clock::now() + 60s).status, Status::Woken);
  waker.join();
  EXPECT_EQ(read(Clock::now() + 20ms).status, Status::Timeout) << "the wake-up was cleared";

  wake_.signal();
  wake_.signal();
  EXPECT_EQ(read(Clock::now() + 60s).status, Status::Woken) << "a signal given before the wait is kept";
  EXPECT_EQ(read(Clock::now() + 20ms).status, Status::Timeout) << "signals given together wake once";
}

TEST_F(PosixSerialPortTest, BytesAreReadBeforeAPendingWakeUp) {
  const std::array<std::uint8_t, 3> sent = {0xFE, 0xFE, 0xFD};
  terminal_->write(sent);
  wake_.signal();
  const auto result = read(Clock::now() + 60s);
  ASSERT_EQ(result.status, Status::Data);
  EXPECT_EQ(std::vector(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(result.count)),
            std::vector(sent.begin(), sent.end()));
  EXPECT_EQ(read(Clock::now() + 60s).status, Status::Woken);
}

TEST_F(PosixSerialPortTest, AHungUpLineEndsAWaitAsAnError) {
  std::thread unplug([&] {
    std::this_thread::sleep_for(30ms);
    terminal_->hang_up();
  });
  const auto result = read(Clock::now() + 60s);
  unplug.join();
  EXPECT_EQ(result.status, Status::Error);
  EXPECT_FALSE(result.error.empty());
}

}  // namespace
}  // namespace ondalink
