// Asks the window with the given title to close, as a window manager's close
// button does, on the display named by DISPLAY. Used by scripts that have no
// xdotool. Exit status: 0 request sent, 1 no such window, 2 usage or X error.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/display_of_environment.hpp"
#include "support/x11_connection.hpp"

using namespace ondalink::test_support;

int main(int argc, char** argv) {
  if (argc < 2 || argc > 3) {
    std::fprintf(stderr, "usage: %s TITLE [WAIT_SECONDS]\n", argv[0]);
    return 2;
  }
  const std::string title = argv[1];
  const int wait_seconds = argc == 3 ? std::atoi(argv[2]) : 5;
  auto connection = open_display_of_environment(argv[0], &X11Connection::open);
  if (!connection) return 2;
  const auto window = connection->wait_for_viewable_window(title, std::chrono::seconds(wait_seconds));
  if (!window) {
    std::fprintf(stderr, "%s: no window titled \"%s\"\n", argv[0], title.c_str());
    return 1;
  }
  const CloseRequest result = connection->request_close(*window);
  if (result == CloseRequest::Sent) return 0;
  std::fprintf(stderr, "%s: cannot ask \"%s\" to close (%s)\n", argv[0], title.c_str(),
               result == CloseRequest::WindowGone ? "window gone" : "WM_DELETE_WINDOW not supported");
  return 1;
}
