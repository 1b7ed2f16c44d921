#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace ondalink::audio {

// Mono samples from one writer thread (the sound device's) to one reader thread,
// neither ever waiting on the other: the writer drops what does not fit and counts
// it as lost, the reader takes what is there.
class SampleRing {
 public:
  // Holds at least `capacity` samples (a power of two at least that large).
  explicit SampleRing(std::size_t capacity);

  // Writer: copies in what fits, oldest first; returns how many went in.
  std::size_t write(std::span<const float> samples);
  // Reader: takes up to out.size() samples, oldest first; returns how many.
  std::size_t read(std::span<float> out);

  std::size_t capacity() const { return buffer_.size(); }
  // Samples written and not yet read.
  std::size_t available() const;
  // Samples dropped because the reader had fallen behind, since the start.
  std::uint64_t lost() const { return lost_.load(std::memory_order_relaxed); }
  // Writes that dropped samples, since the start.
  std::uint64_t overruns() const { return overruns_.load(std::memory_order_relaxed); }

 private:
  std::vector<float> buffer_;
  std::size_t mask_;
  // Counts of samples ever written and read; their difference is what waits.
  alignas(64) std::atomic<std::uint64_t> written_{0};
  alignas(64) std::atomic<std::uint64_t> read_{0};
  std::atomic<std::uint64_t> lost_{0};
  std::atomic<std::uint64_t> overruns_{0};
};

}  // namespace ondalink::audio
