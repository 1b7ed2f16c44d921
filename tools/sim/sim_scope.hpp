#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "comm/civ_codec.hpp"
#include "radio/scope_sweep.hpp"

namespace ondalink::sim {

using civ::Bytes;

// The radio's spectrum scope: its settings (27 10 to 27 1A) and the sweeps it
// streams while its CI-V output is on, each as the 11 frames of 27 00 the
// IC-7300 sends over USB. The band holds a noise floor and a signal at each
// carrier it is given.
class SimScope {
 public:
  struct Carrier {
    std::uint64_t hz;
    std::uint8_t strength;  // above the noise floor, 0 to 160
    std::uint32_t width_hz;  // half the occupied bandwidth
  };

  // The answer to a 27 frame's body (after the command byte), or nothing when
  // the sub-command is not one of the scope's settings.
  std::optional<std::vector<Bytes>> answer(std::span<const std::uint8_t> body, std::uint64_t tuned_hz);

  bool streaming() const { return on_ && output_; }
  // The frames of one sweep around (or at the fixed edges near) `tuned_hz`;
  // `sequence` varies the noise from one sweep to the next.
  std::vector<Bytes> sweep_frames(std::uint64_t tuned_hz, std::uint64_t sequence) const;
  void set_carriers(std::vector<Carrier> carriers) { carriers_ = std::move(carriers); }

  std::uint32_t half_span_hz() const { return half_span_hz_; }
  bool fixed() const { return fixed_; }
  int ref_half_db() const { return ref_half_db_; }
  std::uint8_t speed() const { return speed_; }

  // The points of a sweep from `low_hz` to `high_hz`.
  std::vector<std::uint8_t> points(std::uint64_t low_hz, std::uint64_t high_hz, std::uint64_t sequence) const;

 private:
  bool on_ = true;  // the scope shows on the radio's screen from power-on
  bool output_ = false;
  std::uint32_t half_span_hz_ = 25'000;
  bool fixed_ = false;
  std::uint64_t fixed_low_hz_ = 0;
  std::uint64_t fixed_high_hz_ = 0;
  int ref_half_db_ = 0;
  std::uint8_t speed_ = 1;
  std::vector<Carrier> carriers_;
};

// Carriers on frequencies amateurs and broadcasters use, for a scope without a schedule.
std::vector<SimScope::Carrier> test_carriers();

}  // namespace ondalink::sim
