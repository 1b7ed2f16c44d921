/*
 * Turns an address text into a listening TCP socket by parsing, creating, binding and listening in
 * that order, then asking the system what was bound. The first step that fails ends the work with
 * a Listener that carries just a message, so callers can tell the two outcomes apart by its socket
 * or its error.
 */
#include "net/server/listener.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <system_error>
#include <utility>

#include "net/server/listen_address.hpp"

namespace ondalink::net {

namespace {

// Connections waiting for the server thread to accept them.
constexpr int kBacklog = 16;

Listener failure(std::string error) {
  Listener listener;
  listener.error = std::move(error);
  return listener;
}

std::string bind_error(int error, const std::string& address) {
  switch (error) {
    case EADDRINUSE: return "Adresse occupée : " + address;
    case EACCES: return "Port réservé (accès refusé) : " + address;
    case EADDRNOTAVAIL: return "Adresse absente de cette machine : " + address;
    default: return std::generic_category().message(error);
  }
}

}  // namespace

Listener open_listener(std::string_view text) {
  const auto address = parse_listen_address(text);
  if (!address) return failure("Adresse invalide : " + std::string(text));
  const std::string asked = address_text(address->socket_address);

  UniqueFd socket(::socket(address->family(), SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return failure(std::generic_category().message(errno));
  // A server started again right after the last one closed finds its port free,
  // even with that one's connections still in TIME_WAIT.
  const int yes = 1;
  ::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  // listen() runs only once bind() has succeeded, so errno below belongs to whichever of the two
  // failed.
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address->socket_address), address->size) != 0 ||
      ::listen(socket.get(), kBacklog) != 0) {
    return failure(bind_error(errno, asked));
  }

  // Read back rather than copied from the request: with port 0 the real port is known only after
  // binding.
  sockaddr_storage bound{};
  socklen_t size = sizeof bound;
  if (::getsockname(socket.get(), reinterpret_cast<sockaddr*>(&bound), &size) != 0) {
    return failure(std::generic_category().message(errno));
  }
  Listener listener;
  listener.socket = std::move(socket);
  listener.address = address_text(bound);
  listener.port = address_port(bound);
  return listener;
}

}  // namespace ondalink::net
