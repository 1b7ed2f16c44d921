/*
 * Keeps the latest sweep, its decaying peaks and a ring of past rows. total_ picks the ring slot
 * that add writes next, and slot() works back from it, so both must count the same way.
 */
#include "scope/sweep_history.hpp"

#include <algorithm>

namespace ondalink::scope {

SpectrumHistory::SpectrumHistory() : peaks_(kSweepPoints, 0.0f), ring_(kWaterfallRows * kSweepPoints, 0) {}

void SpectrumHistory::add(const ScopeSweep& sweep) {
  if (sweep.points.size() != kSweepPoints) return;
  // A sweep over other frequencies makes the held peaks meaningless.
  const bool moved = latest_ && (latest_->low_hz != sweep.low_hz || latest_->high_hz != sweep.high_hz);
  if (!latest_) latest_.emplace();
  latest_->mode = sweep.mode;
  latest_->low_hz = sweep.low_hz;
  latest_->high_hz = sweep.high_hz;
  latest_->out_of_range = sweep.out_of_range;
  latest_->points.assign(sweep.points.begin(), sweep.points.end());
  for (std::size_t i = 0; i < kSweepPoints; ++i) {
    const float point = sweep.points[i];
    // The line never drops below the current point: a held 100 over a new 60 becomes 99.2, while a
    // new 120 lifts it at once.
    peaks_[i] = moved ? point : std::max(point, peaks_[i] - kPeakDecayPerSweep);
  }
  const std::size_t slot = total_ % kWaterfallRows;
  std::copy(sweep.points.begin(), sweep.points.end(), ring_.begin() + static_cast<std::ptrdiff_t>(slot * kSweepPoints));
  ++total_;
  rows_ = std::min(rows_ + 1, kWaterfallRows);
}

void SpectrumHistory::clear() {
  latest_.reset();
  std::fill(peaks_.begin(), peaks_.end(), 0.0f);
  // The ring's old bytes stay, and rows_ alone says how many rows count. total_ runs on, so slots
  // continue where they were.
  rows_ = 0;
}

std::size_t SpectrumHistory::slot(std::size_t age) const {
  // Adding kWaterfallRows - 1 before subtracting keeps the unsigned sum from wrapping. With total_
  // at 3, age 0 gives 258 % 256 = 2, the slot written last.
  return static_cast<std::size_t>((total_ + kWaterfallRows - 1 - age % kWaterfallRows) % kWaterfallRows);
}

std::span<const std::uint8_t> SpectrumHistory::row_at_slot(std::size_t slot) const {
  return std::span(ring_).subspan(slot % kWaterfallRows * kSweepPoints, kSweepPoints);
}

}  // namespace ondalink::scope
