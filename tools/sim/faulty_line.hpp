#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <random>
#include <span>
#include <string>
#include <vector>

namespace ondalink::sim {

// A bad cable, a noisy shack and a radio that is busy: at a given rate, the
// frames the radio sends are dropped, duplicated, answered up to 200 ms late,
// refused (FA) or preceded by a collision (FC) or a burst of garbage, and the
// bytes both ways are dropped, corrupted or doubled. Seeded, so that a run can be
// played again exactly.
class FaultyLine {
 public:
  using Clock = std::chrono::steady_clock;
  using Bytes = std::vector<std::uint8_t>;

  struct Counts {
    std::uint64_t frames_dropped = 0;
    std::uint64_t frames_duplicated = 0;
    std::uint64_t frames_delayed = 0;
    std::uint64_t frames_refused = 0;
    std::uint64_t collisions = 0;
    std::uint64_t garbage_bursts = 0;
    std::uint64_t bytes_dropped = 0;
    std::uint64_t bytes_corrupted = 0;
    std::uint64_t bytes_doubled = 0;
  };

  static constexpr std::chrono::milliseconds kLongestDelay{200};

  // `rate`: the chance, from 0 to 1, that a frame or a byte meets a fault.
  FaultyLine(double rate, std::uint64_t seed);

  bool active() const { return rate_ > 0.0; }
  // Frames the radio sends now; what leaves at once is in take_due(now).
  void send(const std::vector<Bytes>& frames, Clock::time_point now);
  // The bytes whose time has come, in the order they leave.
  Bytes take_due(Clock::time_point now);
  // The bytes the radio hears of what the controller sent.
  Bytes receive(std::span<const std::uint8_t> bytes);

  const Counts& counts() const { return counts_; }
  std::string summary() const;

 private:
  struct Pending {
    Clock::time_point due;
    Bytes bytes;
  };

  bool chance();
  void mangle_bytes(std::span<const std::uint8_t> in, Bytes& out);
  void queue(Clock::time_point due, Bytes bytes);

  double rate_;
  std::mt19937_64 random_;
  std::deque<Pending> pending_;  // by due time
  Counts counts_;
};

}  // namespace ondalink::sim
