/*
 * Fixes glibc's mapping threshold at construction, then trims the heap from the frame loop, the
 * first time at least ten seconds later.
 */
#include "main/heap_release.hpp"

#include <malloc.h>

namespace ondalink {

namespace {

constexpr int kOwnMappingFrom = 128 * 1024;  // glibc's own starting threshold
constexpr std::chrono::seconds kReleaseInterval{10};

}  // namespace

HeapRelease::HeapRelease() { mallopt(M_MMAP_THRESHOLD, kOwnMappingFrom); }

void HeapRelease::after_frame(Clock::time_point now) {
  if (now - last_release_ < kReleaseInterval) return;
  last_release_ = now;
  malloc_trim(0);
}

}  // namespace ondalink
