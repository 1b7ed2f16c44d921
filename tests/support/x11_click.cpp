// Clicks at a point of the screen named by DISPLAY, through XTEST, as a user
// would; button 4 and 5 turn the wheel one notch. Used by scripts that have no
// xdotool. Exit status: 0 clicked, 2 usage or X error.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/display_of_environment.hpp"
#include "support/x11_input.hpp"

using namespace ondalink::test_support;

namespace {

bool parse_int(const char* text, int& value) {
  char* end = nullptr;
  const long parsed = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || parsed < 0 || parsed > 65535) return false;
  value = static_cast<int>(parsed);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int x = 0, y = 0, button = 1;
  if (argc < 3 || argc > 4 || !parse_int(argv[1], x) || !parse_int(argv[2], y) ||
      (argc == 4 && (!parse_int(argv[3], button) || button < 1 || button > 5))) {
    std::fprintf(stderr, "usage: %s X Y [BUTTON]   (BUTTON 1 to 5, default 1)\n", argv[0]);
    return 2;
  }
  auto input = open_display_of_environment(argv[0], &X11Input::open);
  if (!input) return 2;
  if (!input->click_on_screen({x, y}, static_cast<PointerButton>(button))) {
    std::fprintf(stderr, "%s: the X server refused the click\n", argv[0]);
    return 2;
  }
  return 0;
}
