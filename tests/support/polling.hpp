#pragma once

#include <chrono>
#include <thread>

namespace ondalink::test_support {

inline constexpr std::chrono::milliseconds kPollInterval{20};

// Calls probe until its result converts to true or the time-out has passed,
// and returns the last result. Probe returns an optional-like value.
template <class Probe>
auto poll_until(std::chrono::milliseconds timeout, Probe&& probe) -> decltype(probe()) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto result = probe();
    if (result || std::chrono::steady_clock::now() >= deadline) return result;
    std::this_thread::sleep_for(kPollInterval);
  }
}

}  // namespace ondalink::test_support
