#include "audio/sample_ring.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

namespace ondalink::audio {
namespace {

std::vector<float> counting(float from, std::size_t count) {
  std::vector<float> samples(count);
  for (std::size_t i = 0; i < count; ++i) samples[i] = from + static_cast<float>(i);
  return samples;
}

TEST(SampleRing, KeepsTheOrderAcrossTheWrap) {
  SampleRing ring(8);
  ASSERT_EQ(ring.write(counting(0, 5)), 5u);
  std::vector<float> out(3);
  ASSERT_EQ(ring.read(out), 3u);
  EXPECT_EQ(out, counting(0, 3));
  ASSERT_EQ(ring.write(counting(5, 6)), 6u);  // the last three go round
  EXPECT_EQ(ring.available(), 8u);
  out.assign(10, -1.0f);
  ASSERT_EQ(ring.read(out), 8u);
  out.resize(8);
  EXPECT_EQ(out, counting(3, 8));
  EXPECT_EQ(ring.available(), 0u);
  EXPECT_EQ(ring.lost(), 0u);
}

TEST(SampleRing, AFullRingDropsTheNewSamplesAndCountsThem) {
  SampleRing ring(8);
  EXPECT_EQ(ring.write(counting(0, 10)), 8u);
  EXPECT_EQ(ring.write(counting(10, 3)), 0u);
  EXPECT_EQ(ring.write({}), 0u);  // nothing asked, nothing lost
  EXPECT_EQ(ring.lost(), 5u);
  EXPECT_EQ(ring.overruns(), 2u);
  std::vector<float> out(8);
  ASSERT_EQ(ring.read(out), 8u);
  EXPECT_EQ(out, counting(0, 8)) << "what went in stays whole";
}

TEST(SampleRing, HoldsAtLeastWhatWasAskedInAPowerOfTwo) {
  EXPECT_EQ(SampleRing(5).capacity(), 8u);
  EXPECT_EQ(SampleRing(4096).capacity(), 4096u);
  EXPECT_EQ(SampleRing(0).capacity(), 2u);
}

// A writer in blocks as a sound device's callback gives them, a reader that falls
// behind now and then: what the reader gets is in order, never twice, and with the
// lost samples accounts for every one written.
TEST(SampleRing, OneWriterAndOneReaderOnTheirOwnThreads) {
  constexpr std::size_t kTotal = 1 << 20;  // exact in a float
  constexpr std::size_t kBlock = 37;
  SampleRing ring(1024);
  std::atomic<bool> done{false};
  std::thread writer([&] {
    std::vector<float> block(kBlock);
    for (std::size_t next = 0; next < kTotal; next += kBlock) {
      const std::size_t count = std::min(kBlock, kTotal - next);
      for (std::size_t i = 0; i < count; ++i) block[i] = static_cast<float>(next + i);
      ring.write(std::span(block).first(count));
    }
    done.store(true);
  });
  std::vector<float> out(300);
  std::uint64_t taken = 0;
  float last = -1.0f;
  bool in_order = true;
  for (int round = 0; !done.load() || ring.available() > 0; ++round) {
    const std::size_t count = ring.read(out);
    for (std::size_t i = 0; i < count; ++i) {
      in_order = in_order && out[i] > last;
      last = out[i];
    }
    taken += count;
    if (round % 64 == 0) std::this_thread::yield();
  }
  writer.join();
  EXPECT_TRUE(in_order);
  EXPECT_EQ(taken + ring.lost(), kTotal);
  EXPECT_GT(taken, 0u);
}

}  // namespace
}  // namespace ondalink::audio
