#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/outcome.hpp"
#include "support/unique_fd.hpp"

namespace ondalink::test_support {

// How the server answers a request for one path.
struct HttpReply {
  enum class Ending {
    Complete,           // the whole body, then the connection closes
    StallAfterHeaders,  // the headers, then silence until the client gives up
    StallMidBody,       // the headers and the first half of the body, then silence
    CloseMidBody,       // the headers (announcing the whole length), half the body, then close
  };

  int status = 200;
  std::string body;
  Ending ending = Ending::Complete;
};

// A small HTTP/1.1 server on 127.0.0.1 at a port the system picks, serving one
// connection at a time on a thread of its own, with scripted replies; a path
// without one gets 404. Stops (and joins its thread) when it goes.
class HttpTestServer {
 public:
  static Outcome<std::unique_ptr<HttpTestServer>> start(std::map<std::string, HttpReply> replies);

  HttpTestServer(const HttpTestServer&) = delete;
  HttpTestServer& operator=(const HttpTestServer&) = delete;
  ~HttpTestServer();

  std::uint16_t port() const { return port_; }
  // "127.0.0.1:port"
  std::string address() const;
  // The request paths in the order they came.
  std::vector<std::string> requested_paths() const;

 private:
  HttpTestServer(UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write, std::uint16_t port,
                 std::map<std::string, HttpReply> replies);
  void serve();
  void answer(int client);
  // Blocks until the client closes, or the server stops.
  void wait_for_close(int client) const;
  // Whether all was sent before the client went or the server stopped.
  bool send_all(int client, const std::string& bytes) const;

  UniqueFd listener_;
  UniqueFd wake_read_;
  UniqueFd wake_write_;
  std::uint16_t port_;
  const std::map<std::string, HttpReply> replies_;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
  std::thread thread_;
};

}  // namespace ondalink::test_support
