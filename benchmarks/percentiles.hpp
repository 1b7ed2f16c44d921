#pragma once

// Percentiles of measured durations, printed the same way by every benchmark.
#include <algorithm>
#include <cstdio>
#include <vector>

namespace ondalink::bench {

// "what over N: median … ms, p90 … ms, p99 … ms, max … ms" with `decimals` places;
// nothing for no values.
inline void print_percentiles(const char* what, std::vector<double> milliseconds, int decimals = 2) {
  if (milliseconds.empty()) return;
  std::sort(milliseconds.begin(), milliseconds.end());
  const auto at = [&](double q) { return milliseconds[static_cast<std::size_t>(q * (milliseconds.size() - 1))]; };
  std::printf("%s over %zu: median %.*f ms, p90 %.*f ms, p99 %.*f ms, max %.*f ms\n", what, milliseconds.size(),
              decimals, at(0.5), decimals, at(0.9), decimals, at(0.99), decimals, milliseconds.back());
}

}  // namespace ondalink::bench
