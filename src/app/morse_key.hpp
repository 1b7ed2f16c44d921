#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/clock.hpp"

namespace ondalink {

// The radio's keyer may take longer than its speed says (a speed changed on the
// radio since it was last read): a key made for it lasts this much longer.
inline constexpr std::chrono::milliseconds kMorseKeySlack{500};

// A key made for the radio's keyer: it lasts until the keyer should have sent all it
// was given, then is released. It is the keyer's only while no other key or unkey has
// come since (the transmit record's request number tells).
class MorseKey {
 public:
  // A text the keyer takes `duration` to send, given at `now` under the key made by
  // transmit request `request` (the first text's key; later ones extend it).
  void text_given(SteadyTime now, std::chrono::milliseconds duration, std::uint64_t request);
  void forget() { until_.reset(); }
  // Whether the transmit record's latest request is still this key.
  bool holds(std::uint64_t latest_request) const { return until_ && request_ == latest_request; }
  bool due(SteadyTime now) const { return until_ && now >= *until_; }
  std::optional<SteadyTime> until() const { return until_; }

 private:
  std::optional<SteadyTime> until_;
  std::uint64_t request_ = 0;
};

}  // namespace ondalink
