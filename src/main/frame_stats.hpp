#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace ondalink {

// Counts the frames built and the CPU time each took, for measuring the window.
// Switched on by the environment variable ONDALINK_FRAME_STATS; the summary goes
// to standard error when the window closes.
class FrameStats {
 public:
  static bool requested();

  void frame_started();
  // `pixels_drawn`: what the renderer drew again, 0 when the frame changed nothing.
  void frame_ended(std::int64_t pixels_drawn);
  void report(std::FILE* out) const;

 private:
  struct Sample {
    double thread_ms;   // the interface thread
    double process_ms;  // every thread, the software rasteriser's included
    std::int64_t pixels;
  };

  std::chrono::steady_clock::time_point first_ = std::chrono::steady_clock::now();
  double thread_start_ms_ = 0.0;
  double process_start_ms_ = 0.0;
  std::vector<Sample> samples_;
};

}  // namespace ondalink
