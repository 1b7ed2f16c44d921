#pragma once

#include <atomic>
#include <functional>
#include <memory>

namespace ondalink {

// Raised by the interface to end one link worker; each connection gets its own.
using StopFlag = std::shared_ptr<std::atomic<bool>>;

inline StopFlag make_stop_flag() { return std::make_shared<std::atomic<bool>>(false); }

// Asks the interface for a new frame. Safe to call from any thread, at any time,
// including after the window has gone (it then does nothing).
using RepaintHandle = std::function<void()>;

}  // namespace ondalink
