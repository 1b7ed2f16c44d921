#pragma once

#include <cstdint>

namespace ondalink {

// The keys the main window acts on, as the window system reported them between
// two frames. Presses and releases are counted from events, not from the key
// state at frame time, so that a tap shorter than a frame is never lost.
enum class Key : std::uint8_t { Space, Left, Right, Up, Down };
enum class KeyAction : std::uint8_t { Press, Repeat, Release };

struct KeyEvent {
  Key key;
  KeyAction action;
  bool operator==(const KeyEvent&) const = default;
};

}  // namespace ondalink
