/*
 * Finds other clients' windows by title, reads their names and sizes, and asks them to close or
 * marks them iconified. A search walks down from the root window and yields an id that the other
 * calls take. Since a window can vanish between any two requests, X errors are swallowed
 * process-wide and each call reports the loss through its return value. Calls that change
 * something end with XSync, so the server has handled the request before they return.
 */
#include "support/x11_connection.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <mutex>

#include "support/polling.hpp"

namespace ondalink::test_support {

namespace {

// Xlib's default handler exits the process; a window may vanish between two requests.
int ignore_x_error(Display*, XErrorEvent*) { return 0; }

// The handler belongs to the whole process, not to one connection, so it is set once, before the
// first display is opened.
void install_tolerant_error_handler() {
  static std::once_flag installed;
  std::call_once(installed, [] { XSetErrorHandler(ignore_x_error); });
}

// Xlib allocates the property values and lists it returns; this lets a unique_ptr free them with
// XFree on every return path.
template <class T>
struct XFreeDeleter {
  void operator()(T* data) const {
    if (data) XFree(data);
  }
};
template <class T>
using XPointer = std::unique_ptr<T, XFreeDeleter<T>>;

// Text lists need XFreeStringList, which frees the strings as well as the array; XFree would not
// do for them.
struct TextListDeleter {
  void operator()(char** list) const {
    if (list) XFreeStringList(list);
  }
};

std::optional<std::string> read_net_wm_name(Display* display, Window window) {
  const Atom net_wm_name = XInternAtom(display, "_NET_WM_NAME", False);
  const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  Atom actual_type = 0;
  int actual_format = 0;
  unsigned long item_count = 0, bytes_after = 0;
  unsigned char* raw = nullptr;
  // The length counts 32-bit units, so 4096 reads at most 16384 bytes of the title.
  const int status = XGetWindowProperty(display, window, net_wm_name, 0, 4096, False, utf8_string,
                                        &actual_type, &actual_format, &item_count, &bytes_after, &raw);
  // Ownership is taken before the checks, so the early return below frees the data too.
  const XPointer<unsigned char> value(raw);
  // A missing property still returns Success, with type None; comparing the type is what detects
  // it.
  if (status != Success || actual_type != utf8_string || actual_format != 8 || !value) {
    return std::nullopt;
  }
  return std::string(reinterpret_cast<const char*>(value.get()), item_count);
}

std::optional<std::string> read_wm_name(Display* display, Window window) {
  XTextProperty property{};
  if (!XGetWMName(display, window, &property)) return std::nullopt;
  const XPointer<unsigned char> value(property.value);
  char** raw_list = nullptr;
  int count = 0;
  // Negative results are errors. A positive one counts characters that could not be converted, and
  // the text is still usable, so it passes.
  if (Xutf8TextPropertyToTextList(display, &property, &raw_list, &count) < Success) return std::nullopt;
  const std::unique_ptr<char*, TextListDeleter> list(raw_list);
  if (count < 1 || !list) return std::nullopt;
  return std::string(list.get()[0]);
}

bool is_viewable(Display* display, Window window) {
  XWindowAttributes attributes{};
  return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// Looks for the atom in the window's WM_PROTOCOLS list; a window without that property counts as
// not supporting it.
bool supports_delete_window(Display* display, Window window, Atom wm_delete_window) {
  Atom* raw = nullptr;
  int count = 0;
  if (!XGetWMProtocols(display, window, &raw, &count)) return false;
  const XPointer<Atom> protocols(raw);
  for (int i = 0; i < count; ++i) {
    if (protocols.get()[i] == wm_delete_window) return true;
  }
  return false;
}

// Top-level windows are children of the root without a window manager and
// grandchildren with one; nothing interesting lives deeper.
constexpr int kSearchDepth = 3;

}  // namespace

std::ostream& operator<<(std::ostream& out, const WindowSize& size) {
  return out << size.width << " x " << size.height;
}

std::ostream& operator<<(std::ostream& out, CloseRequest request) {
  switch (request) {
    case CloseRequest::Sent:
      return out << "sent";
    case CloseRequest::WindowGone:
      return out << "window gone";
    case CloseRequest::DeleteProtocolNotSupported:
      return out << "WM_DELETE_WINDOW not in WM_PROTOCOLS";
  }
  return out;
}

// Defined here because the header only forward-declares the display type.
void X11Connection::DisplayCloser::operator()(_XDisplay* display) const { XCloseDisplay(display); }

Outcome<X11Connection> X11Connection::open(const std::string& display_name) {
  install_tolerant_error_handler();
  Display* display = XOpenDisplay(display_name.c_str());
  if (!display) return Failure{"cannot connect to X display " + display_name};
  return X11Connection(display);
}

std::optional<XWindowId> X11Connection::find_viewable_window(std::string_view title) {
  // With a depth of 3, the search examines children, grandchildren and great-grandchildren of the
  // root; the root's own title is not compared.
  return search_below(DefaultRootWindow(display_.get()), title, kSearchDepth);
}

std::optional<XWindowId> X11Connection::wait_for_viewable_window(std::string_view title,
                                                                 std::chrono::milliseconds timeout) {
  return poll_until(timeout, [&] { return find_viewable_window(title); });
}

std::optional<XWindowId> X11Connection::search_below(XWindowId parent, std::string_view title,
                                                     int depth) {
  if (depth == 0) return std::nullopt;
  Window root = 0, parent_of_parent = 0;
  Window* raw_children = nullptr;
  unsigned int count = 0;
  // A window that vanished during the walk ends only its own branch; the caller goes on with the
  // next sibling.
  if (!XQueryTree(display_.get(), parent, &root, &parent_of_parent, &raw_children, &count)) {
    return std::nullopt;
  }
  const XPointer<Window> children(raw_children);
  for (unsigned int i = 0; i < count; ++i) {
    const Window child = children.get()[i];
    // An untitled window matches nothing, not even an empty title, because an empty optional
    // differs from any string. The title is compared first, so map state is queried only for
    // matches.
    if (names_of(child).title() == title && is_viewable(display_.get(), child)) return child;
    // Descendants are searched before the next sibling, so the first match in depth-first order
    // wins.
    if (auto found = search_below(child, title, depth - 1)) return found;
  }
  return std::nullopt;
}

WindowNames X11Connection::names_of(XWindowId window) {
  return {read_net_wm_name(display_.get(), window), read_wm_name(display_.get(), window)};
}

std::optional<WindowSize> X11Connection::size_of(XWindowId window) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display_.get(), window, &attributes)) return std::nullopt;
  return WindowSize{attributes.width, attributes.height};
}

std::optional<WindowSize> X11Connection::minimum_size_hint_of(XWindowId window) {
  XSizeHints hints{};
  long supplied = 0;
  // The hints may be present without a minimum size; the PMinSize flag tells whether the two
  // fields were set.
  if (!XGetWMNormalHints(display_.get(), window, &hints, &supplied) || !(hints.flags & PMinSize)) {
    return std::nullopt;
  }
  return WindowSize{hints.min_width, hints.min_height};
}

CloseRequest X11Connection::request_close(XWindowId window) {
  Display* display = display_.get();
  const Atom wm_protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom wm_delete_window = XInternAtom(display, "WM_DELETE_WINDOW", False);
  // The size itself is unused: asking for it is a round trip that shows whether the window still
  // exists. Without it, a vanished window would be reported as lacking the protocol.
  if (!size_of(window)) return CloseRequest::WindowGone;
  if (!supports_delete_window(display, window, wm_delete_window)) {
    return CloseRequest::DeleteProtocolNotSupported;
  }

  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = wm_protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(wm_delete_window);
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the server delivers the event to the client that created the window,
  // whatever events that client selected.
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return CloseRequest::WindowGone;
  XSync(display, False);
  return CloseRequest::Sent;
}

bool X11Connection::set_iconified(XWindowId window, bool iconified) {
  Display* display = display_.get();
  if (!size_of(window)) return false;
  const Atom wm_state = XInternAtom(display, "WM_STATE", False);
  // ICCCM 4.1.3.1: the state (IconicState 3, NormalState 1), then the icon window (none).
  const long state[2] = {iconified ? IconicState : NormalState, 0};
  // Format 32 makes Xlib read an array of long, even where long has 64 bits, so the state must not
  // become an array of 32-bit integers.
  XChangeProperty(display, window, wm_state, wm_state, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(state), 2);
  XSync(display, False);
  return true;
}

}  // namespace ondalink::test_support
