#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/unique_fd.hpp"

namespace ondalink::net {

// A listening socket, or why there is none.
struct Listener {
  UniqueFd socket;         // non-blocking; invalid when the error says why
  std::string address;     // as bound, e.g. "127.0.0.1:4532"
  std::uint16_t port = 0;  // as bound
  std::string error;       // in French, e.g. "Adresse occupée : 127.0.0.1:4532"
};

// Binds and listens on "host:port" (see parse_listen_address()).
Listener open_listener(std::string_view address);

}  // namespace ondalink::net
