/*
 * Checks the line that injects faults by feeding it numbered frames and comparing what comes out
 * with its counters. Time is passed in as an argument, so late frames are collected by naming a
 * later moment, without sleeping.
 */
#include <gtest/gtest.h>

#include <vector>

#include "faulty_line.hpp"

namespace ondalink::sim {
namespace {

using Bytes = FaultyLine::Bytes;
using Clock = FaultyLine::Clock;

// Each frame is 11 bytes and differs only in its sixth, which holds the low eight bits of i: frame
// 256 equals frame 0.
std::vector<Bytes> frames(int count) {
  std::vector<Bytes> out;
  for (int i = 0; i < count; ++i) {
    out.push_back({0xFE, 0xFE, 0xE0, 0x94, 0x03, static_cast<std::uint8_t>(i), 0x40, 0x07, 0x14, 0x00, 0xFD});
  }
  return out;
}

// Everything a line sends for `count` frames, late ones included.
Bytes run(FaultyLine& line, int count) {
  const auto start = Clock::now();
  line.send(frames(count), start);
  Bytes out = line.take_due(start);
  const Bytes late = line.take_due(start + FaultyLine::kLongestDelay);
  out.insert(out.end(), late.begin(), late.end());
  return out;
}

TEST(FaultyLine, APerfectLineChangesNothing) {
  FaultyLine line(0.0, 1);
  Bytes expected;
  for (const Bytes& frame : frames(50)) expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(run(line, 50), expected);
  const Bytes heard = line.receive(expected);
  EXPECT_EQ(heard, expected);
}

// The expected numbers are 100 frame faults (0.02 * 5000) and 1100 byte faults (0.02 * 5000 * 11),
// and the bounds lie on both sides of them.
TEST(FaultyLine, EveryFaultHappensAtItsRateAndASeedPlaysARunAgain) {
  FaultyLine line(0.02, 42);
  const Bytes sent = run(line, 5000);
  const FaultyLine::Counts& c = line.counts();
  for (const std::uint64_t count : {c.frames_dropped, c.frames_duplicated, c.frames_delayed, c.frames_refused,
                                    c.collisions, c.garbage_bursts, c.bytes_dropped, c.bytes_corrupted,
                                    c.bytes_doubled}) {
    EXPECT_GT(count, 0u) << line.summary();
  }
  // About 2 % of 5000 frames and of their 55 000 bytes, with room for chance.
  const std::uint64_t frame_faults = c.frames_dropped + c.frames_duplicated + c.frames_delayed + c.frames_refused +
                                     c.collisions + c.garbage_bursts;
  EXPECT_GT(frame_faults, 60u);
  EXPECT_LT(frame_faults, 160u);
  const std::uint64_t byte_faults = c.bytes_dropped + c.bytes_corrupted + c.bytes_doubled;
  EXPECT_GT(byte_faults, 900u);
  EXPECT_LT(byte_faults, 1400u);

  // The two runs start at different clock times, so equal output also shows that only the seed and
  // the input decide the faults.
  FaultyLine again(0.02, 42);
  EXPECT_EQ(run(again, 5000), sent);
  FaultyLine other(0.02, 43);
  EXPECT_NE(run(other, 5000), sent);
}

// A rate of 0.5 makes delayed frames plentiful, and the check on frames_delayed keeps the test
// from passing with none. The first two take_due calls empty the line, so asking an hour later
// must yield nothing.
TEST(FaultyLine, LateFramesLeaveWithinTheLongestDelay) {
  FaultyLine line(0.5, 7);
  const auto start = Clock::now();
  line.send(frames(200), start);
  line.take_due(start);
  line.take_due(start + FaultyLine::kLongestDelay);
  EXPECT_GT(line.counts().frames_delayed, 0u);
  EXPECT_TRUE(line.take_due(start + std::chrono::hours(1)).empty()) << "nothing left behind";
}

}  // namespace
}  // namespace ondalink::sim
