/*
 * Reads the steady clock for intervals and the system clock for UTC, and splits UTC seconds into
 * hour and minute.
 */
#include "app/clock.hpp"

namespace ondalink {

SteadyTime SystemClock::now() const { return SteadyClock::now(); }

std::int64_t SystemClock::utc_seconds() const {
  const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since_epoch).count();
  return seconds < 0 ? 0 : seconds;
}

UtcTime utc_time_from_seconds(std::int64_t seconds) {
  if (seconds < 0) seconds = 0;
  // Whole days drop out: 90'061 s is 25 h 1 min 1 s, giving hour 1, minute 1.
  return UtcTime{seconds, static_cast<int>(seconds / 3600 % 24), static_cast<int>(seconds / 60 % 60)};
}

}  // namespace ondalink
