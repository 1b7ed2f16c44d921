// Types text on the display named by DISPLAY, through XTEST, as a user at its
// keyboard would: into whichever text field has the keyboard. Letters, digits and
// the punctuation of paths. Used by scripts that have no xdotool.
// Exit status: 0 typed, 2 usage or X error.
#include <cstdio>
#include <cstdlib>

#include "support/display_of_environment.hpp"
#include "support/x11_input.hpp"

using namespace ondalink::test_support;

int main(int argc, char** argv) {
  if (argc != 2 || argv[1][0] == '\0') {
    std::fprintf(stderr, "usage: %s TEXT\n", argv[0]);
    return 2;
  }
  auto input = open_display_of_environment(argv[0], &X11Input::open);
  if (!input) return 2;
  if (!input->type_text(argv[1])) {
    std::fprintf(stderr, "%s: the X server refused a key\n", argv[0]);
    return 2;
  }
  return 0;
}
