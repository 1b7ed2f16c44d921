// Presses or lets go of one key on the display named by DISPLAY, through XTEST:
// "x11_key space down", later "x11_key space up", holds Space for as long as the
// caller waits between the two, as a hand on the keyboard does. Used by scripts
// that have no xdotool.
// Exit status: 0 done, 2 usage or X error.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "support/display_of_environment.hpp"
#include "support/x11_input.hpp"

using namespace ondalink::test_support;

int main(int argc, char** argv) {
  const bool down = argc == 3 && std::strcmp(argv[2], "down") == 0;
  if (argc != 3 || (!down && std::strcmp(argv[2], "up") != 0)) {
    std::fprintf(stderr, "usage: %s KEYSYM down|up\n", argv[0]);
    return 2;
  }
  auto input = open_display_of_environment(argv[0], &X11Input::open);
  if (!input) return 2;
  if (!input->set_key(argv[1], down)) {
    std::fprintf(stderr, "%s: no key %s, or the X server refused it\n", argv[0], argv[1]);
    return 2;
  }
  return 0;
}
