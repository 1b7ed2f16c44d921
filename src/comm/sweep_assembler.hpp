#pragma once

#include <optional>
#include <vector>

#include "comm/scope_codec.hpp"

namespace ondalink::civ {

// Puts the radio's sweeps back together from their divisions. A sweep is given
// only when its divisions came all, in order, with exactly kSweepPoints points;
// anything else (a division lost, repeated or out of turn) drops the sweep under
// way and waits for the next division 1. Never holds more than one sweep.
class SweepAssembler {
 public:
  std::optional<ScopeSweep> add(const SweepDivision& division);
  void reset();

 private:
  std::optional<SweepHeader> header_;
  std::uint8_t next_index_ = 0;
  std::vector<std::uint8_t> points_;
};

}  // namespace ondalink::civ
