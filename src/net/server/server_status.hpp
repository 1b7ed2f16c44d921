#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ondalink::net {

// What the interface shows of a line server.
struct ServerStatus {
  bool listening = false;
  std::string address;      // as bound, e.g. "127.0.0.1:4532"; empty when binding failed
  std::uint16_t port = 0;   // as bound: the system's pick when port 0 was asked for
  std::size_t clients = 0;  // counting a client while its session is made, no longer in its end()
  std::string error;        // why it is not listening, in French
};

}  // namespace ondalink::net
