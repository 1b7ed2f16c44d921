/*
 * Plays a user at the screen: sends pointer and key events through XTEST and reads back the pixels
 * a window shows. Window coordinates are first translated to root coordinates, because fake motion
 * is addressed to the screen. Text, shortcuts and named keys all go through one helper that queues
 * a single key event; its callers then synchronise with the server. Captures become plain colour
 * lists that can be searched, counted and compared without the display.
 */
#include "support/x11_input.hpp"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/XKBlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace ondalink::test_support {

namespace {

// Xlib's default handler exits the process; a window may vanish, or a capture
// fall outside it, between two requests.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// Installing the handler before connecting also lets a failed capture come back as a null image
// instead of ending the process.
void install_tolerant_error_handler() {
  static std::once_flag installed;
  std::call_once(installed, [] { XSetErrorHandler(ignore_x_error); });
}

struct ImageDestroyer {
  void operator()(XImage* image) const {
    if (image) XDestroyImage(image);
  }
};

// One colour channel of a pixel, scaled to 0-255 whatever the visual's depth.
std::uint8_t channel(unsigned long pixel, unsigned long mask) {
  // A zero mask has no lowest set bit and would lead to a division by zero below. For mask 0xF800
  // and pixel 0x8000, the shift is 11, the maximum 31 and the value 16, giving 16 * 255 / 31 =
  // 131.
  if (mask == 0) return 0;
  const int shift = std::countr_zero(mask);
  const unsigned long maximum = mask >> shift;
  return static_cast<std::uint8_t>(((pixel & mask) >> shift) * 255 / maximum);
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const Rgb& colour) {
  return out << "RGB(" << int{colour.red} << ", " << int{colour.green} << ", " << int{colour.blue} << ")";
}

bool PixelArea::contains(Rgb colour) const {
  return std::find(pixels_.begin(), pixels_.end(), colour) != pixels_.end();
}

std::size_t PixelArea::distinct_colours() const {
  std::vector<std::uint32_t> packed;
  packed.reserve(pixels_.size());
  // Rgb has equality but no ordering, so each colour is packed into one integer that can be
  // sorted. Sorting puts equal colours side by side, as std::unique needs: red, blue, red counts
  // as 2.
  for (const Rgb& p : pixels_) packed.push_back(std::uint32_t{p.red} << 16 | std::uint32_t{p.green} << 8 | p.blue);
  std::sort(packed.begin(), packed.end());
  return static_cast<std::size_t>(std::unique(packed.begin(), packed.end()) - packed.begin());
}

void X11Input::DisplayCloser::operator()(_XDisplay* display) const { XCloseDisplay(display); }

Outcome<X11Input> X11Input::open(const std::string& display_name) {
  install_tolerant_error_handler();
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return Failure{"cannot connect to X display " + display_name};
  // Wrapped before the extension check, so the failure return below closes the connection.
  X11Input input(display);
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display, &event_base, &error_base, &major, &minor)) {
    return Failure{"X display " + display_name + " has no XTEST extension"};
  }
  return input;
}

bool X11Input::click_on_screen(Point at, PointerButton button) {
  Display* display = display_.get();
  const auto number = static_cast<unsigned>(button);
  const bool sent = XTestFakeMotionEvent(display, DefaultScreen(display), at.x, at.y, CurrentTime) &&
                    XTestFakeButtonEvent(display, number, True, CurrentTime) &&
                    XTestFakeButtonEvent(display, number, False, CurrentTime);
  // Synchronous, so that whatever the caller checks next happens after the click.
  XSync(display, False);
  return sent;
}

std::optional<Point> X11Input::on_screen(XWindowId window, Point at) {
  Display* display = display_.get();
  int root_x = 0, root_y = 0;
  Window child = 0;
  // For a window whose origin is at (200, 100) on the root, the point (10, 20) becomes (210, 120).
  // The call fails when the window is gone.
  if (!XTranslateCoordinates(display, window, DefaultRootWindow(display), at.x, at.y, &root_x, &root_y,
                             &child)) {
    return std::nullopt;
  }
  return Point{root_x, root_y};
}

bool X11Input::click_in_window(XWindowId window, Point at, PointerButton button) {
  const auto point = on_screen(window, at);
  return point && click_on_screen(*point, button);
}

bool X11Input::drag_in_window(XWindowId window, Point from, Point to) {
  // Both ends are translated before the button goes down, so a missing window is noticed while
  // nothing is pressed yet. The window is assumed to stay put during the drag, since neither point
  // is translated again.
  const auto start = on_screen(window, from);
  const auto end = on_screen(window, to);
  if (!start || !end) return false;
  Display* display = display_.get();
  const int screen = DefaultScreen(display);
  // Syncing first starts the 40 ms after the server has handled the event, which gives the client
  // time to react to each position.
  const auto pause = [&] {
    XSync(display, False);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  };
  bool sent = XTestFakeMotionEvent(display, screen, start->x, start->y, CurrentTime) &&
              XTestFakeButtonEvent(display, 1, True, CurrentTime);
  pause();
  constexpr int kSteps = 8;
  for (int i = 1; sent && i <= kSteps; ++i) {
    // Multiplying before dividing keeps the integer steps even and makes the last one land exactly
    // on the end: a distance of 100 gives 12, 25, 37, 50, 62, 75, 87, 100.
    sent = XTestFakeMotionEvent(display, screen, start->x + (end->x - start->x) * i / kSteps,
                                start->y + (end->y - start->y) * i / kSteps, CurrentTime);
    pause();
  }
  sent = sent && XTestFakeButtonEvent(display, 1, False, CurrentTime);
  XSync(display, False);
  return sent;
}

bool X11Input::key(unsigned long keysym, bool down) {
  Display* display = display_.get();
  // Code 0 means that no key of the current keyboard mapping carries the keysym. The event is only
  // queued here, so callers have to sync.
  const KeyCode code = XKeysymToKeycode(display, keysym);
  return code != 0 && XTestFakeKeyEvent(display, code, down ? True : False, CurrentTime);
}

bool X11Input::type_text(const std::string& text) {
  Display* display = display_.get();
  bool sent = true;
  for (const char c : text) {
    // Keysyms of printable ASCII characters equal their character codes, so letters and digits
    // need only a cast.
    const unsigned long keysym = c == '/' ? XK_slash : c == '.' ? XK_period : c == '-' ? XK_minus : c == '_' ? XK_underscore
                                                                                               : static_cast<unsigned long>(c);
    const KeyCode code = XKeysymToKeycode(display, keysym);
    // The keysym on the key's first level needs no Shift; otherwise it is the shifted one.
    const bool shift = code != 0 && XkbKeycodeToKeysym(display, code, 0, 0) != keysym;
    // For 'A' the key found carries 'a' on its first level, so Shift is held around the press; for
    // 'a' the levels match and it is not.
    if (shift) sent = sent && key(XK_Shift_L, true);
    sent = sent && key(keysym, true) && key(keysym, false);
    if (shift) sent = sent && key(XK_Shift_L, false);
  }
  XSync(display, False);
  return sent;
}

bool X11Input::control_key(char letter) {
  Display* display = display_.get();
  bool sent = key(XK_Control_L, true) && key(static_cast<unsigned long>(letter), true);
  XSync(display, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // The earlier result is tested last, so that a failed press does not skip the releases and leave
  // Control held.
  sent = key(static_cast<unsigned long>(letter), false) && key(XK_Control_L, false) && sent;
  XSync(display, False);
  return sent;
}

bool X11Input::set_key(const std::string& keysym_name, bool down) {
  const KeySym keysym = XStringToKeysym(keysym_name.c_str());
  // An unknown name is rejected here; a valid name that the keyboard lacks fails in key().
  if (keysym == NoSymbol) return false;
  const bool sent = key(keysym, down);
  XSync(display_.get(), False);
  return sent;
}

std::optional<PixelArea> X11Input::capture(XWindowId window, Rect area) {
  // The sizes are cast to unsigned below, where a negative one would turn into a huge request.
  if (area.width <= 0 || area.height <= 0) return std::nullopt;
  const std::unique_ptr<XImage, ImageDestroyer> image(
      XGetImage(display_.get(), window, area.x, area.y, static_cast<unsigned>(area.width),
                static_cast<unsigned>(area.height), AllPlanes, ZPixmap));
  if (!image) return std::nullopt;

  std::vector<Rgb> pixels;
  pixels.reserve(static_cast<std::size_t>(area.width) * static_cast<std::size_t>(area.height));
  for (int y = 0; y < area.height; ++y) {
    for (int x = 0; x < area.width; ++x) {
      // Pixels are stored row by row from the top left, so two captures of the same rectangle
      // compare position by position.
      const unsigned long pixel = XGetPixel(image.get(), x, y);
      pixels.push_back({channel(pixel, image->red_mask), channel(pixel, image->green_mask),
                        channel(pixel, image->blue_mask)});
    }
  }
  return PixelArea(std::move(pixels));
}

}  // namespace ondalink::test_support
