#pragma once

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "support/outcome.hpp"

namespace ondalink::test_support {

// Opens the display named by DISPLAY with `open` (X11Connection::open,
// X11Input::open); nothing, and why on standard error under `program`'s name,
// when it cannot.
template <class Connection>
std::optional<Connection> open_display_of_environment(const char* program,
                                                      Outcome<Connection> (*open)(const std::string&)) {
  const char* display_name = std::getenv("DISPLAY");
  if (!display_name) {
    std::fprintf(stderr, "%s: DISPLAY is not set\n", program);
    return std::nullopt;
  }
  auto connection = open(display_name);
  if (!connection) {
    std::fprintf(stderr, "%s: %s\n", program, connection.error().message.c_str());
    return std::nullopt;
  }
  return std::move(*connection);
}

}  // namespace ondalink::test_support
