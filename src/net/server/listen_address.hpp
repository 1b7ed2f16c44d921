#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondalink::net {

// Where a server listens, ready for bind().
struct ListenAddress {
  sockaddr_storage socket_address{};  // a sockaddr_in or a sockaddr_in6
  socklen_t size = 0;
  // Only programs of this machine can reach it; otherwise any host of the
  // network can, and so can key the transmitter.
  bool loopback = false;

  int family() const { return socket_address.ss_family; }
};

// Reads "host:port": IPv4 dotted ("127.0.0.1:4532", "0.0.0.0:4532"), IPv6 in
// brackets ("[::1]:4532", "[::]:4532") or "localhost:4532" (127.0.0.1). Names
// other than localhost are refused: looking them up could block. Port 0 lets
// the system pick one. Nothing when the text is none of these.
std::optional<ListenAddress> parse_listen_address(std::string_view text);

// The port of an IPv4 or IPv6 address.
std::uint16_t address_port(const sockaddr_storage& address);

// "127.0.0.1:4532" or "[::1]:4532".
std::string address_text(const sockaddr_storage& address);

}  // namespace ondalink::net
