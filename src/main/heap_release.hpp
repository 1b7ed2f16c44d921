#pragma once

#include <chrono>

namespace ondalink {

// Gives memory the program needed only for a moment (a schedule import, a backup,
// the software rasteriser's per-frame bins) back to the system. Left to itself the
// allocator keeps the high-water mark of every such moment for the rest of the
// session, and a station program runs for days.
class HeapRelease {
 public:
  using Clock = std::chrono::steady_clock;

  // Large blocks are mapped on their own and unmapped when freed, whatever sizes
  // came before (the allocator otherwise raises that threshold as it goes).
  HeapRelease();
  // Returns free pages inside the heap, at most every ten seconds.
  void after_frame(Clock::time_point now);

 private:
  Clock::time_point last_release_ = Clock::now();
};

}  // namespace ondalink
