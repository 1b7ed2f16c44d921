#pragma once

#include <chrono>
#include <cstdint>

namespace ondalink {

using SteadyClock = std::chrono::steady_clock;
using SteadyTime = SteadyClock::time_point;

// Both clocks the application reads, behind one interface so tests can set them.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual SteadyTime now() const = 0;
  // Seconds since 1970 in UTC; 0 when the system clock is before 1970.
  virtual std::int64_t utc_seconds() const = 0;
};

class SystemClock final : public Clock {
 public:
  SteadyTime now() const override;
  std::int64_t utc_seconds() const override;
};

struct UtcTime {
  std::int64_t seconds = 0;
  int hour = 0;
  int minute = 0;
};

UtcTime utc_time_from_seconds(std::int64_t seconds);

}  // namespace ondalink
