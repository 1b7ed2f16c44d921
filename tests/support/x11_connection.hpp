#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "support/outcome.hpp"

// Xlib's own declaration; its header stays out of ours because its macros
// (None, Bool, Status...) collide with test code.
struct _XDisplay;

namespace ondalink::test_support {

using XWindowId = unsigned long;

struct WindowSize {
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowSize&, const WindowSize&) = default;
};
std::ostream& operator<<(std::ostream& out, const WindowSize& size);

struct WindowNames {
  std::optional<std::string> net_wm_name;  // _NET_WM_NAME, UTF-8
  std::optional<std::string> wm_name;      // WM_NAME, converted to UTF-8

  // The title a window manager shows: _NET_WM_NAME when set, WM_NAME otherwise.
  std::optional<std::string> title() const { return net_wm_name ? net_wm_name : wm_name; }
};

enum class CloseRequest { Sent, WindowGone, DeleteProtocolNotSupported };
std::ostream& operator<<(std::ostream& out, CloseRequest request);

// A client connection to an X server, used to look at other clients' windows
// the way a window manager would. X errors about vanished windows are not fatal.
class X11Connection {
 public:
  static Outcome<X11Connection> open(const std::string& display_name);

  // A viewable window with exactly this title, searched through the whole tree.
  std::optional<XWindowId> find_viewable_window(std::string_view title);
  std::optional<XWindowId> wait_for_viewable_window(std::string_view title,
                                                    std::chrono::milliseconds timeout);

  WindowNames names_of(XWindowId window);
  std::optional<WindowSize> size_of(XWindowId window);
  // The minimum size from WM_NORMAL_HINTS, when the window sets one.
  std::optional<WindowSize> minimum_size_hint_of(XWindowId window);

  // Sends WM_PROTOCOLS/WM_DELETE_WINDOW, as a window manager's close button does.
  CloseRequest request_close(XWindowId window);
  // Records the window as iconified or normal in its WM_STATE, as a window manager
  // does when it iconifies or restores it; false when the window is gone.
  bool set_iconified(XWindowId window, bool iconified);

 private:
  struct DisplayCloser {
    void operator()(_XDisplay* display) const;
  };
  explicit X11Connection(_XDisplay* display) : display_(display) {}

  std::optional<XWindowId> search_below(XWindowId parent, std::string_view title, int depth);

  std::unique_ptr<_XDisplay, DisplayCloser> display_;
};

}  // namespace ondalink::test_support
