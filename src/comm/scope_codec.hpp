#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "comm/civ_codec.hpp"
#include "radio/scope_sweep.hpp"

// The IC-7300's spectrum scope over CI-V (command 27): its settings and the
// sweeps it streams, each cut into divisions of one frame.
namespace ondalink::civ {

// A sweep comes in this many divisions: the first carries where the sweep lies,
// the others up to 50 points each.
inline constexpr std::uint8_t kSweepDivisions = 11;
inline constexpr std::size_t kPointsPerDivision = 50;

struct SweepHeader {
  ScopeMode mode = ScopeMode::Centre;
  std::uint64_t low_hz = 0;
  std::uint64_t high_hz = 0;
  bool out_of_range = false;
  bool operator==(const SweepHeader&) const = default;
};

// One division of a sweep, viewing the frame it was read from.
struct SweepDivision {
  std::uint8_t index = 0;  // 1 to total
  std::uint8_t total = 0;
  std::optional<SweepHeader> header;  // division 1 only
  std::span<const std::uint8_t> points;  // divisions 2 to total only
};

// A 27 00 frame from the radio (FE FE E0 94 27 00 … FD) read strictly: the main
// scope, BCD numbers, the radio's division count, a known mode, edges in order,
// at most 50 points of at most 160. Nothing for any other frame.
std::optional<SweepDivision> parse_sweep_division(std::span<const std::uint8_t> frame);

// The frames of the scope commands; see RadioCommand.
Bytes scope_output_frames(bool on);
Bytes scope_span_frame(std::uint32_t half_span_hz);
Bytes scope_fixed_frame(bool fixed);
Bytes scope_ref_frame(int half_db);
Bytes scope_speed_frame(std::uint8_t speed);
Bytes scope_settings_read_frames();

// The radio's answer to a reference-level or speed read (27 19, 27 1A), as an event.
std::optional<RadioEvent> parse_scope_setting(std::span<const std::uint8_t> frame);

}  // namespace ondalink::civ
