#pragma once

#include <functional>

namespace ondalink {

// Asks the interface for a new frame. Safe to call from any thread, at any time,
// including after the window has gone (it then does nothing).
using RepaintHandle = std::function<void()>;

}  // namespace ondalink
