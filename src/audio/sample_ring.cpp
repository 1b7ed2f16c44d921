/*
 * A lock-free ring in which each side advances only its own counter and reads the other's to learn
 * how much room or data there is.
 */
#include "audio/sample_ring.hpp"

#include <algorithm>
#include <bit>

namespace ondalink::audio {

// A power-of-two size lets a mask replace the modulo: 1000 asked gives 1024 slots and mask 1023.
SampleRing::SampleRing(std::size_t capacity)
    : buffer_(std::bit_ceil(std::max<std::size_t>(capacity, 2))), mask_(buffer_.size() - 1) {}

std::size_t SampleRing::write(std::span<const float> samples) {
  const std::uint64_t written = written_.load(std::memory_order_relaxed);
  const std::uint64_t read = read_.load(std::memory_order_acquire);
  // The counters are never wrapped to the buffer size, so full and empty differ: 1024 against 0.
  const std::size_t room = buffer_.size() - static_cast<std::size_t>(written - read);
  const std::size_t count = std::min(room, samples.size());
  for (std::size_t i = 0; i < count; ++i) buffer_[(written + i) & mask_] = samples[i];
  // The release makes the samples visible before the count that announces them.
  written_.store(written + count, std::memory_order_release);
  if (count < samples.size()) {
    lost_.fetch_add(samples.size() - count, std::memory_order_relaxed);
    overruns_.fetch_add(1, std::memory_order_relaxed);
  }
  return count;
}

std::size_t SampleRing::read(std::span<float> out) {
  const std::uint64_t read = read_.load(std::memory_order_relaxed);
  const std::uint64_t written = written_.load(std::memory_order_acquire);
  const std::size_t count = std::min(static_cast<std::size_t>(written - read), out.size());
  for (std::size_t i = 0; i < count; ++i) out[i] = buffer_[(read + i) & mask_];
  // Published only after the copy, so the writer cannot reuse slots still being read.
  read_.store(read + count, std::memory_order_release);
  return count;
}

std::size_t SampleRing::available() const {
  return static_cast<std::size_t>(written_.load(std::memory_order_acquire) - read_.load(std::memory_order_acquire));
}

}  // namespace ondalink::audio
