#include "main/frame_stats.hpp"

#include <time.h>

#include <algorithm>
#include <cstdlib>

namespace ondalink {

namespace {
double thread_cpu_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}
}  // namespace

bool FrameStats::requested() {
  const char* value = std::getenv("ONDALINK_FRAME_STATS");
  return value && *value;
}

void FrameStats::frame_started() { frame_cpu_start_ = thread_cpu_ms(); }

void FrameStats::frame_ended() { cpu_ms_.push_back(thread_cpu_ms() - frame_cpu_start_); }

void FrameStats::report(std::FILE* out) const {
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first_).count();
  std::vector<double> sorted = cpu_ms_;
  std::sort(sorted.begin(), sorted.end());
  const auto at = [&](double q) { return sorted.empty() ? 0.0 : sorted[static_cast<std::size_t>(q * (sorted.size() - 1))]; };
  std::fprintf(out, "frames: %zu in %.1f s (%.1f per second); CPU per frame: median %.3f ms, p90 %.3f ms, max %.3f ms\n",
               sorted.size(), seconds, seconds > 0 ? static_cast<double>(sorted.size()) / seconds : 0.0, at(0.5), at(0.9),
               sorted.empty() ? 0.0 : sorted.back());
}

}  // namespace ondalink
