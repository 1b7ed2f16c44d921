// Iconifies or restores the window with the given title, on the display named by
// DISPLAY, the way a window manager records it (WM_STATE): for servers such as
// Xvfb that run none. Exit status: 0 done, 1 no such window, 2 usage or X error.
#include <chrono>
#include <cstdio>
#include <string>

#include "support/display_of_environment.hpp"
#include "support/x11_connection.hpp"

using namespace ondalink::test_support;

int main(int argc, char** argv) {
  const std::string state = argc == 3 ? argv[2] : "";
  if (state != "iconic" && state != "normal") {
    std::fprintf(stderr, "usage: %s TITLE iconic|normal\n", argv[0]);
    return 2;
  }
  auto connection = open_display_of_environment(argv[0], &X11Connection::open);
  if (!connection) return 2;
  const auto window = connection->wait_for_viewable_window(argv[1], std::chrono::seconds(5));
  if (!window || !connection->set_iconified(*window, state == "iconic")) {
    std::fprintf(stderr, "%s: no window titled \"%s\"\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
