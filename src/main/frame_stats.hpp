#pragma once

#include <chrono>
#include <cstdio>
#include <vector>

namespace ondalink {

// Counts the frames drawn and the CPU time each took, for measuring the window.
// Switched on by the environment variable ONDALINK_FRAME_STATS; the summary goes
// to standard error when the window closes.
class FrameStats {
 public:
  static bool requested();

  void frame_started();
  void frame_ended();
  void report(std::FILE* out) const;

 private:
  std::chrono::steady_clock::time_point first_ = std::chrono::steady_clock::now();
  double frame_cpu_start_ = 0.0;
  std::vector<double> cpu_ms_;
};

}  // namespace ondalink
