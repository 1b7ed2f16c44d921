#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "app/clock.hpp"

namespace ondalink {

// A sharing client that read a meter is taken to read it again for this long.
inline constexpr std::chrono::milliseconds kClientMeterInterest{2000};

// Whether anyone looks at the receive meter: the window on screen, the scope
// streaming into its open window, or a client that read a meter lately. Nobody
// looking, the link may read it slowly.
class MeterDemand {
 public:
  // `client_reads`: how many meter reads the clients have made so far; a new
  // count means a read at `now`, or a little earlier.
  void take_client_reads(std::uint64_t client_reads, SteadyTime now);
  bool wanted(bool on_screen, SteadyTime now) const { return on_screen || clients_reading(now); }
  bool clients_reading(SteadyTime now) const { return last_read_ && now - *last_read_ < kClientMeterInterest; }
  // When the clients' last read stops counting.
  std::optional<SteadyTime> clients_quiet_at() const;

 private:
  std::uint64_t reads_seen_ = 0;
  std::optional<SteadyTime> last_read_;
};

}  // namespace ondalink
