#pragma once

#include <cstdio>
#include <cstdlib>

namespace ondalink::fuzz {

// Ends the run on a broken property, naming it, so that libFuzzer keeps the input.
inline void require(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "broken: %s\n", property);
  std::abort();
}

}  // namespace ondalink::fuzz
