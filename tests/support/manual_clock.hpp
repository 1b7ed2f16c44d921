#pragma once

#include <chrono>
#include <cstdint>

#include "app/clock.hpp"

namespace ondalink::test_support {

// A clock that only moves when the test says so.
class ManualClock final : public Clock {
 public:
  SteadyTime now() const override { return now_; }
  std::int64_t utc_seconds() const override { return utc_seconds_; }

  void advance(std::chrono::milliseconds step) { now_ += step; }
  void set_utc(std::int64_t seconds) { utc_seconds_ = seconds; }

 private:
  SteadyTime now_ = SteadyTime{} + std::chrono::hours(1);
  std::int64_t utc_seconds_ = 0;
};

}  // namespace ondalink::test_support
