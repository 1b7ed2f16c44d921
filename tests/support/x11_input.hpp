#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/outcome.hpp"
#include "support/x11_connection.hpp"

namespace ondalink::test_support {

// X numbers the wheel as buttons: one press and release is one notch.
enum class PointerButton : unsigned { Left = 1, WheelUp = 4, WheelDown = 5 };

struct Point {
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

struct Rgb {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};
std::ostream& operator<<(std::ostream& out, const Rgb& colour);

// A rectangle of a window as the screen showed it at one instant.
class PixelArea {
 public:
  explicit PixelArea(std::vector<Rgb> pixels) : pixels_(std::move(pixels)) {}

  bool contains(Rgb colour) const;
  std::size_t distinct_colours() const;
  friend bool operator==(const PixelArea&, const PixelArea&) = default;

 private:
  std::vector<Rgb> pixels_;
};

// Acts on a display the way a user at its screen does: moves and clicks the
// pointer through the XTEST extension, and looks at what windows show.
class X11Input {
 public:
  // Fails when the server lacks XTEST.
  static Outcome<X11Input> open(const std::string& display_name);

  // Moves the pointer to a point of the root window, then presses and releases
  // the button there. False when the server refused.
  bool click_on_screen(Point at, PointerButton button);
  // The same with the point given in the window's own coordinates.
  bool click_in_window(XWindowId window, Point at, PointerButton button);

  // Presses the left button at `from`, moves to `to` in small steps while it is
  // held (each given time to be drawn), then lets go there.
  bool drag_in_window(XWindowId window, Point from, Point to);
  // Types text as key presses; letters, digits and the punctuation of paths.
  bool type_text(const std::string& text);
  // Control with a key, held long enough for a frame to see it (Ctrl+A selects all).
  bool control_key(char key);
  // Presses or lets go of the key an X keysym name gives ("space", "Escape"):
  // a key held across separate calls, as a hand holds it. False when the name is
  // no key of the keyboard or the server refused.
  bool set_key(const std::string& keysym_name, bool down);

  // The rectangle, in the window's coordinates; nothing when it cannot be read
  // (window gone, not viewable, or the rectangle not inside it).
  std::optional<PixelArea> capture(XWindowId window, Rect area);

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  explicit X11Input(_XDisplay* display) : display_(display) {}
  std::optional<Point> on_screen(XWindowId window, Point at);
  bool key(unsigned long keysym, bool down);

  std::unique_ptr<_XDisplay, DisplayCloser> display_;
};

}  // namespace ondalink::test_support
