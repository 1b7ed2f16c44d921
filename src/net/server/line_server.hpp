#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "net/server/line_session.hpp"
#include "base/unique_fd.hpp"
#include "net/server/server_limits.hpp"
#include "net/server/server_loop.hpp"
#include "net/server/server_status.hpp"

namespace ondalink::net {

// A TCP server of text lines: each client gets its own session, which answers
// its lines. It listens and serves on a thread of its own ("ondalink-net") from
// construction to destruction, for at most kMaxClients clients at once.
class LineServer {
 public:
  // Listens on "host:port" (see parse_listen_address()). When that fails, the
  // server does nothing and status() says why.
  LineServer(std::string_view address, SessionFactory factory);
  LineServer(const LineServer&) = delete;
  LineServer& operator=(const LineServer&) = delete;
  // Stops the thread, ends every session and closes every socket: the port is
  // free again when it returns.
  ~LineServer();

  // Safe from any thread at any time; never waits for the server thread.
  ServerStatus status() const;

 private:
  void serve();
  void record_failure(std::string error);

  UniqueFd listener_;
  std::string address_;
  std::uint16_t port_ = 0;
  std::atomic<std::size_t> client_count_{0};
  mutable std::mutex failure_mutex_;
  std::string failure_;  // empty while listening
  UniqueFd stop_;         // an eventfd, readable once the thread must end
  std::unique_ptr<ServerLoop> loop_;
  std::thread thread_;
};

}  // namespace ondalink::net
