// Bytes from the line as the radio streams its scope: cut into frames, read as
// sweep divisions and put back together. Whatever arrives, a sweep given out is
// whole: 475 points of at most 160 between edges in order.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "comm/frame_assembler.hpp"
#include "comm/scope_codec.hpp"
#include "comm/sweep_assembler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ondalink;
  civ::FrameAssembler frames;
  civ::SweepAssembler sweeps;
  // Two chunks, as reads of the port cut the stream anywhere.
  const std::size_t cut = size ? data[0] % (size + 1) : 0;
  frames.append(std::span(data, cut));
  frames.append(std::span(data + cut, size - cut));
  while (auto frame = frames.next_frame()) {
    const auto division = civ::parse_sweep_division(*frame);
    if (!division) continue;
    if (division->index < 1 || division->index > division->total || division->total != civ::kSweepDivisions) std::abort();
    if (division->points.size() > civ::kPointsPerDivision) std::abort();
    const auto sweep = sweeps.add(*division);
    if (!sweep) continue;
    if (sweep->points.size() != kSweepPoints || sweep->high_hz <= sweep->low_hz) std::abort();
    for (const std::uint8_t point : sweep->points) {
      if (point > kSweepMaxValue) std::abort();
    }
  }
  return 0;
}
