/*
 * Measures frames between paired calls: frame_started stores the CPU clocks of the thread and the
 * process, and frame_ended subtracts them and keeps one sample. The samples stay in memory until
 * report sorts copies of them into medians and 90th percentiles. Both calls of a pair must come
 * from the same thread, since one of the clocks belongs to the calling thread.
 */
#include "main/frame_stats.hpp"

#include <time.h>

#include <algorithm>
#include <cstdlib>

namespace ondalink {

namespace {

// Milliseconds of CPU time used, not elapsed time: sleeping adds nothing.
double cpu_ms(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// Takes the values by copy because sorting reorders them. The index is rounded down, with no
// interpolation: for ten values, q 0.9 gives 8.1 and picks index 8, the ninth smallest.
template <class T>
T quantile(std::vector<T> values, double q) {
  // Without this, size() - 1 would wrap round on an empty list.
  if (values.empty()) return T{};
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

}  // namespace

bool FrameStats::requested() {
  const char* value = std::getenv("ONDALINK_FRAME_STATS");
  return value && *value;
}

void FrameStats::frame_started() {
  thread_start_ms_ = cpu_ms(CLOCK_THREAD_CPUTIME_ID);
  process_start_ms_ = cpu_ms(CLOCK_PROCESS_CPUTIME_ID);
}

void FrameStats::frame_ended(std::int64_t pixels_drawn) {
  samples_.push_back({cpu_ms(CLOCK_THREAD_CPUTIME_ID) - thread_start_ms_,
                      cpu_ms(CLOCK_PROCESS_CPUTIME_ID) - process_start_ms_, pixels_drawn});
}

void FrameStats::report(std::FILE* out) const {
  // Counted from the object's construction, so time asleep between frames lowers the rates.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - first_).count();
  std::vector<double> thread_ms, process_ms, drawn_process_ms;
  std::vector<std::int64_t> drawn_pixels;
  for (const Sample& sample : samples_) {
    thread_ms.push_back(sample.thread_ms);
    process_ms.push_back(sample.process_ms);
    // Frames that changed nothing are kept out of these two lists, so that they do not pull the
    // drawing figures down.
    if (sample.pixels > 0) {
      drawn_pixels.push_back(sample.pixels);
      drawn_process_ms.push_back(sample.process_ms);
    }
  }
  const std::size_t frames = samples_.size();
  std::fprintf(out,
               "frames: %zu in %.1f s (%.1f per second), %zu drew something (%.1f per second)\n"
               "CPU per frame, interface thread: median %.3f ms, p90 %.3f ms, max %.3f ms\n"
               "CPU per frame, all threads: median %.3f ms, p90 %.3f ms; frames that drew: median %.3f ms, p90 %.3f ms\n"
               "pixels drawn per frame that drew: median %lld, p90 %lld\n",
               frames, seconds, seconds > 0 ? static_cast<double>(frames) / seconds : 0.0, drawn_pixels.size(),
               seconds > 0 ? static_cast<double>(drawn_pixels.size()) / seconds : 0.0, quantile(thread_ms, 0.5),
               quantile(thread_ms, 0.9), thread_ms.empty() ? 0.0 : *std::max_element(thread_ms.begin(), thread_ms.end()),
               quantile(process_ms, 0.5), quantile(process_ms, 0.9), quantile(drawn_process_ms, 0.5),
               quantile(drawn_process_ms, 0.9), static_cast<long long>(quantile(drawn_pixels, 0.5)),
               static_cast<long long>(quantile(drawn_pixels, 0.9)));
}

}  // namespace ondalink
