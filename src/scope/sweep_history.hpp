#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "radio/scope_sweep.hpp"

namespace ondalink::scope {

// Sweeps the waterfall keeps: more than the rows it shows, in a fixed ring.
inline constexpr std::size_t kWaterfallRows = 256;
// How far the peak-hold line falls each sweep, on the radio's 0 to 160 scale:
// a strong signal gone fades from the line in a few seconds.
inline constexpr float kPeakDecayPerSweep = 0.8f;

// The scope's recent past: the last sweep, a peak-hold line and the last
// kWaterfallRows sweeps' points. Its memory is fixed when it is made.
class SpectrumHistory {
 public:
  SpectrumHistory();

  // A sweep of kSweepPoints points; others are ignored.
  void add(const ScopeSweep& sweep);
  // Forgets everything: the radio's sweeps have stopped or can no longer be trusted.
  void clear();

  bool empty() const { return !latest_; }
  // The last sweep; only when not empty().
  const ScopeSweep& latest() const { return *latest_; }
  std::span<const float> peaks() const { return peaks_; }
  // Sweeps taken since the history was made, clears included: a reader that
  // remembers it knows how many rows are new.
  std::uint64_t total() const { return total_; }
  // Rows kept since the last clear, at most kWaterfallRows.
  std::size_t rows() const { return rows_; }
  // The ring slot of the sweep `age` sweeps back (0: the last one).
  std::size_t slot(std::size_t age) const;
  std::span<const std::uint8_t> row_at_slot(std::size_t slot) const;

 private:
  std::optional<ScopeSweep> latest_;
  std::vector<float> peaks_;
  std::vector<std::uint8_t> ring_;
  std::uint64_t total_ = 0;
  std::size_t rows_ = 0;
};

}  // namespace ondalink::scope
