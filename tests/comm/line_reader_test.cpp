/*
 * Reads whatever waits on the port, hands the radio's own frames to a callback and counts the rest
 * as echoes, collisions or foreign frames. The same reads keep track of whether the radio is
 * heard: a frame of its own ends a silence and sends one event, while falls_silent, given the
 * time, reports a silence once it has lasted 2000 ms. The fixture scripts the incoming bytes and
 * collects both the frames handed on and the events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "comm/line_reader.hpp"
#include "scripted_port.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;
using Clock = LineReader::Clock;

const Bytes kSMeterReading = {0xFE, 0xFE, 0xE0, 0x94, 0x15, 0x02, 0x01, 0x20, 0xFD};
const Bytes kAcknowledgment = {0xFE, 0xFE, 0xE0, 0x94, 0xFB, 0xFD};
const Bytes kBroadcastReport = {0xFE, 0xFE, 0x00, 0x94, 0x00, 0x00, 0x50, 0x34, 0x12, 0x07, 0x00, 0xFD};
// The third and fourth bytes of the reading, swapped: a frame going to the radio, come back on the
// line. kForeign differs from the broadcast in having 0x58 where the radio's frames have 0x94.
const Bytes kEcho = {0xFE, 0xFE, 0x94, 0xE0, 0x15, 0x02, 0xFD};
const Bytes kCollision = {0xFE, 0xFE, 0xE0, 0x94, 0xFC, 0xFD};
const Bytes kForeign = {0xFE, 0xFE, 0x00, 0x58, 0x00, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD};

class LineReaderTest : public testing::Test {
 protected:
  // The radio sends `frames` in one go; reads them, keeping the frames handed on.
  LineRead read(std::initializer_list<Bytes> frames) {
    for (const Bytes& frame : frames) shared_->incoming.insert(shared_->incoming.end(), frame.begin(), frame.end());
    return reader_.read(port_, events_tx_, [this](std::span<const std::uint8_t> frame) {
      // Copied because the span does not own its bytes, and the tests compare the frames after the
      // read has returned.
      handed_on_.emplace_back(frame.begin(), frame.end());
      return true;
    });
  }
  std::vector<RadioEvent> events() {
    std::vector<RadioEvent> out;
    while (auto event = events_rx_.try_receive()) out.push_back(std::move(*event));
    return out;
  }

  // The line opened a while ago, so that a silence counted from then differs from one counted from a frame.
  const Clock::time_point start_ = Clock::now() - 10s;
  // Declared before reader_, which is built from it: members are initialised in the order of their
  // declaration. The two channel references below depend on channel_ in the same way.
  LineCounters counters_;
  LineReader reader_{counters_, 2000ms, start_};
  std::shared_ptr<test_support::ScriptedPort::Shared> shared_ = std::make_shared<test_support::ScriptedPort::Shared>();
  test_support::ScriptedPort port_{shared_};
  std::vector<Bytes> handed_on_;

 private:
  std::pair<Sender<RadioEvent>, Receiver<RadioEvent>> channel_ = make_channel<RadioEvent>();
  Sender<RadioEvent>& events_tx_ = channel_.first;
  Receiver<RadioEvent>& events_rx_ = channel_.second;
};

TEST_F(LineReaderTest, OnlyTheRadiosFramesAreHandedOnAndTheOthersCounted) {
  const LineRead line = read({kEcho, kAcknowledgment, kCollision, kSMeterReading, kForeign, kBroadcastReport});
  EXPECT_FALSE(line.lost);
  EXPECT_TRUE(line.events);
  EXPECT_EQ(handed_on_, (std::vector<Bytes>{kAcknowledgment, kSMeterReading, kBroadcastReport}));
  EXPECT_EQ(counters_.echoes.load(), 1u);
  EXPECT_EQ(counters_.collisions.load(), 1u);
  EXPECT_EQ(counters_.foreign.load(), 1u);
  EXPECT_EQ(events(), std::vector<RadioEvent>{evt::RadioSilent{false}}) << "the radio is heard once, not per frame";
}

TEST_F(LineReaderTest, EverythingWaitingIsTakenInOneReadEvenBeyondItsBuffer) {
  const std::size_t count = 300;  // 2700 bytes
  for (std::size_t i = 0; i < count; ++i) {
    shared_->incoming.insert(shared_->incoming.end(), kSMeterReading.begin(), kSMeterReading.end());
  }
  read({});
  // 300 frames of 9 bytes come through a single read call, so the reader has to go on until the
  // port is empty and join frames cut at the end of its buffer.
  EXPECT_EQ(handed_on_.size(), count);
  EXPECT_TRUE(shared_->incoming.empty());
}

TEST_F(LineReaderTest, TheRadioFallsSilentOnceAndOnlyAValidFrameEndsTheSilence) {
  EXPECT_FALSE(reader_.radio_speaks()) << "not heard yet";
  // The limit is inclusive: 1999 ms is not yet a silence, 2000 ms is. Times are passed in, so no
  // waiting is needed.
  EXPECT_FALSE(reader_.falls_silent(start_ + 1999ms));
  EXPECT_TRUE(reader_.falls_silent(start_ + 2000ms));
  EXPECT_FALSE(reader_.falls_silent(start_ + 5s)) << "told once a silence";

  read({kEcho, kCollision, kForeign});
  EXPECT_FALSE(reader_.radio_speaks());
  EXPECT_TRUE(events().empty());

  // The frame is heard somewhere between before and after. Counting 1999 ms from the earlier
  // moment and 2000 ms from the later one makes both checks hold wherever it fell.
  const auto before = Clock::now();
  const LineRead heard = read({kAcknowledgment});
  const auto after = Clock::now();
  EXPECT_TRUE(heard.events);
  EXPECT_EQ(events(), std::vector<RadioEvent>{evt::RadioSilent{false}});
  EXPECT_TRUE(reader_.radio_speaks());
  // The next silence counts from that frame.
  EXPECT_FALSE(reader_.falls_silent(before + 1999ms));
  EXPECT_TRUE(reader_.falls_silent(after + 2000ms));
  EXPECT_FALSE(reader_.radio_speaks());

  read({kSMeterReading});
  EXPECT_EQ(events(), std::vector<RadioEvent>{evt::RadioSilent{false}}) << "heard again after a silence";
  EXPECT_TRUE(reader_.radio_speaks());
}

}  // namespace
}  // namespace ondalink
