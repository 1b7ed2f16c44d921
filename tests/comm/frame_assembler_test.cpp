/*
 * Cuts a byte stream into frames that start with two FE bytes and end with FD, however the reads
 * divide it. Bytes are appended as they arrive and complete frames drained afterwards, while an
 * unfinished start stays buffered for the next read. The later tests feed starts without an end
 * and noise without a start, to show that the buffer stays bounded and that good frames still come
 * out afterwards.
 */
#include "comm/frame_assembler.hpp"

#include <gtest/gtest.h>

namespace ondalink::civ {
namespace {

using B = std::vector<std::uint8_t>;

// Takes frames until none is complete. Whatever is left in the assembler is an unfinished start or
// a possible half of a preamble.
std::vector<B> drain(FrameAssembler& assembler) {
  std::vector<B> frames;
  while (auto frame = assembler.next_frame()) frames.push_back(std::move(*frame));
  return frames;
}

const B kSplitOn{0xFE, 0xFE, 0xE0, 0x94, 0x0F, 0x01, 0xFD};
const B kAck{0xFE, 0xFE, 0xE0, 0x94, 0xFB, 0xFD};

TEST(FrameAssembler, TwoFramesInOneReadComeOutInOrder) {
  FrameAssembler assembler;
  B both = kSplitOn;
  both.insert(both.end(), kAck.begin(), kAck.end());
  assembler.append(both);
  EXPECT_EQ(drain(assembler), (std::vector<B>{kSplitOn, kAck}));
  EXPECT_EQ(assembler.buffered(), 0u);
}

TEST(FrameAssembler, AFrameSplitOverReadsComesOutOnceItsEndHasArrived) {
  FrameAssembler assembler;
  for (std::size_t i = 0; i + 1 < kSplitOn.size(); ++i) {
    assembler.append(std::span(&kSplitOn[i], 1));
    EXPECT_TRUE(drain(assembler).empty()) << "after byte " << i;
  }
  assembler.append(std::span(&kSplitOn.back(), 1));
  EXPECT_EQ(drain(assembler), std::vector<B>{kSplitOn});
}

TEST(FrameAssembler, GarbageBeforeAFrameGoesWithIt) {
  FrameAssembler assembler;
  B bytes{0x00, 0x11};
  bytes.insert(bytes.end(), kSplitOn.begin(), kSplitOn.end());
  assembler.append(bytes);
  EXPECT_EQ(drain(assembler), std::vector<B>{kSplitOn});
  EXPECT_EQ(assembler.buffered(), 0u);
}

TEST(FrameAssembler, AStartWithoutEndIsGivenUpBeyond1024Bytes) {
  FrameAssembler assembler;
  B bytes{0xFE, 0xFE, 0xE0, 0x94, 0x03};
  // Five bytes of start padded to exactly 1024, the most that is kept waiting. The single byte
  // appended next makes 1025 and the start is given up.
  bytes.resize(1024, 0x00);
  assembler.append(bytes);
  EXPECT_TRUE(drain(assembler).empty());
  EXPECT_EQ(assembler.buffered(), 1024u) << "still waiting for its end";

  assembler.append(B{0x00});
  EXPECT_TRUE(drain(assembler).empty());
  EXPECT_LE(assembler.buffered(), 1u) << "the abandoned start is gone";
  assembler.append(kSplitOn);
  EXPECT_EQ(drain(assembler), std::vector<B>{kSplitOn}) << "the stream recovers";
}

TEST(FrameAssembler, PreamblesThatNeverEndStayBounded) {
  FrameAssembler assembler;
  for (int i = 0; i < 200; ++i) {
    // Each round adds 57 bytes and no FD, 11,400 over the loop, so without a limit the pending
    // start would grow with every round.
    assembler.append(B(50, 0xFE));
    assembler.append(B{0xFE, 0xFE, 0x5D, 0x00, 0x60, 0x60, 0x60});
    drain(assembler);
    EXPECT_LE(assembler.buffered(), FrameAssembler::kMaxPending);
  }
  // The first FD closes whatever start is pending; the frames after it come out clean.
  assembler.append(kSplitOn);
  assembler.append(kSplitOn);
  const auto frames = drain(assembler);
  // The first frame holds the leftover of the rounds up to the first FD, so its content is not
  // checked. Only the second must equal kSplitOn.
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames.back(), kSplitOn);
  EXPECT_EQ(assembler.buffered(), 0u);
}

TEST(FrameAssembler, AStreamWithoutPreambleStaysBounded) {
  FrameAssembler assembler;
  const B noise(4096, 0x55);
  for (int i = 0; i < 100; ++i) {
    assembler.append(noise);
    drain(assembler);
    // One byte may stay behind because a trailing FE could be the first half of a preamble. That
    // byte is what lets the split preamble below be recognised.
    EXPECT_LE(assembler.buffered(), 1u);
  }
  // A preamble straddling two reads still counts.
  assembler.append(B{0x55, 0xFE});
  drain(assembler);
  assembler.append(B{0xFE, 0xE0, 0x94, 0x0F, 0x01, 0xFD});
  EXPECT_EQ(drain(assembler), std::vector<B>{kSplitOn});
}

}  // namespace
}  // namespace ondalink::civ
