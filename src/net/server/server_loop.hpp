#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <optional>
#include <vector>

#include "net/server/client_connection.hpp"
#include "net/server/line_session.hpp"

namespace ondalink::net {

// Turns TCP keepalive on for a connected socket, with the timing of
// server_limits.hpp. False when the system refuses any of its options.
bool enable_keepalive(int socket);

// What the server thread does: waits on the listening socket, the clients and
// the stop descriptor together, accepts, reads, answers and writes, never
// blocking on any one client.
class ServerLoop {
 public:
  // Borrows both descriptors; publishes the number of clients in client_count,
  // where a client counts from the making of its session until its end().
  ServerLoop(int listener, int stop, SessionFactory factory, std::atomic<std::size_t>& client_count);

  // Serves until the stop descriptor becomes readable. Throws only when the
  // system fails the server itself (poll) or a session's end() throws.
  void run();
  bool has_clients() const { return !clients_.empty(); }
  // Ends every session and closes its socket. When an end() throws, the
  // sessions after it remain for another call.
  void end_all();

 private:
  using Clock = std::chrono::steady_clock;

  // False when the client must go.
  bool serve(ClientConnection& client, short revents);
  void accept_clients();
  // Takes the client out before its end(), so that end() is called only once
  // even when it throws.
  void drop(std::unique_ptr<ClientConnection>& slot);
  int poll_timeout_ms() const;
  void publish_count();

  const int listener_;
  const int stop_;
  SessionFactory factory_;
  std::atomic<std::size_t>& client_count_;
  std::vector<std::unique_ptr<ClientConnection>> clients_;
  std::vector<pollfd> waits_;
  // Set while accepting is paused because the process has no descriptor left.
  std::optional<Clock::time_point> accept_again_;
};

}  // namespace ondalink::net
