#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "support/unique_fd.hpp"

namespace ondalink::net::test {

// A blocking TCP client on 127.0.0.1, as a station program would be. Every
// wait gives up after a generous time-out, so a broken server fails the test
// rather than hanging it.
class TestClient {
 public:
  explicit TestClient(std::uint16_t port);

  bool connected() const { return connected_; }
  // Makes the socket's receive buffer small; only before anything is received.
  void shrink_receive_buffer();
  bool send(std::string_view text);
  // The next line without its "\n"; nothing on time-out, end of input or error.
  std::optional<std::string> read_line();
  // Waits for the server to close the connection, discarding what comes before.
  // False when it has not closed within the time-out.
  bool wait_until_closed();
  // Closes the connection the usual way.
  void close() { socket_.reset(); }
  // Closes it with a reset, as a program that crashed with data unread would.
  void abort();

 private:
  test_support::UniqueFd socket_;
  bool connected_ = false;
  std::string buffer_;
};

}  // namespace ondalink::net::test
