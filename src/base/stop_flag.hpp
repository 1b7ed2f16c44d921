#pragma once

#include <atomic>
#include <memory>

namespace ondalink {

// Raised by one thread to end another's work; each worker gets its own.
using StopFlag = std::shared_ptr<std::atomic<bool>>;

inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

}  // namespace ondalink
