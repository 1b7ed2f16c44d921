/*
 * Builds a sweep from its divisions: division 1 gives just the header, later ones append their
 * points in order, and the last yields the sweep if the count is exact.
 */
#include "comm/sweep_assembler.hpp"

namespace ondalink::civ {

void SweepAssembler::reset() {
  header_.reset();
  next_index_ = 0;
  points_.clear();
}

std::optional<ScopeSweep> SweepAssembler::add(const SweepDivision& division) {
  if (division.index == 1) {
    reset();
    header_ = division.header;
    next_index_ = 2;
    points_.reserve(kSweepPoints);
    return std::nullopt;
  }
  // After a reset the header is empty, so what remains of a dropped sweep ends here too, until a
  // division 1 comes.
  if (!header_ || division.index != next_index_ || points_.size() + division.points.size() > kSweepPoints) {
    reset();
    return std::nullopt;
  }
  points_.insert(points_.end(), division.points.begin(), division.points.end());
  ++next_index_;
  if (division.index != division.total) return std::nullopt;

  std::optional<ScopeSweep> sweep;
  if (points_.size() == kSweepPoints) {
    sweep.emplace();
    sweep->mode = header_->mode;
    sweep->low_hz = header_->low_hz;
    sweep->high_hz = header_->high_hz;
    sweep->out_of_range = header_->out_of_range;
    sweep->points = std::move(points_);
  }
  reset();
  return sweep;
}

}  // namespace ondalink::civ
