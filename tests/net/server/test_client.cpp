/*
 * Lets a test talk to a server over loopback, one blocking call at a time. The constructor
 * connects, and connected() tells whether that worked. read_line() receives in chunks and keeps
 * what lies past the line in buffer_ for the next call. After close() or abort() the descriptor is
 * given up and the connection cannot be used again.
 */
#include "test_client.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <array>
#include <cerrno>
#include <chrono>

namespace ondalink::net::test {

namespace {

// Bounds a single send or recv, and also the whole loop in wait_until_closed().
constexpr timeval kTimeout{5, 0};

}  // namespace

TestClient::TestClient(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  if (!socket_.valid()) return;
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVTIMEO, &kTimeout, sizeof kTimeout);
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_SNDTIMEO, &kTimeout, sizeof kTimeout);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  connected_ = ::connect(socket_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

void TestClient::shrink_receive_buffer() {
  const int size = 4096;
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
}

bool TestClient::send(std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a closed peer into an error here; without it SIGPIPE would end the test
    // program.
    const ssize_t count = ::send(socket_.get(), text.data(), text.size(), MSG_NOSIGNAL);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return true;
}

std::optional<std::string> TestClient::read_line() {
  for (;;) {
    const std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      // With "one\ntwo" in the buffer, "one" is returned and "two" stays until its newline comes.
      buffer_.erase(0, end + 1);
      return line;
    }
    std::array<char, 4096> chunk;
    const ssize_t count = ::recv(socket_.get(), chunk.data(), chunk.size(), 0);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return std::nullopt;
    buffer_.append(chunk.data(), static_cast<std::size_t>(count));
  }
}

bool TestClient::wait_until_closed() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kTimeout.tv_sec);
  // A server that keeps sending would otherwise keep the test here.
  while (std::chrono::steady_clock::now() < deadline) {
    std::array<char, 4096> chunk;
    const ssize_t count = ::recv(socket_.get(), chunk.data(), chunk.size(), 0);
    if (count > 0 || (count < 0 && errno == EINTR)) continue;
    // Zero is an orderly close and ECONNRESET a reset; a time-out gives EAGAIN, hence false.
    return count == 0 || errno == ECONNRESET;
  }
  return false;
}

void TestClient::abort() {
  // Lingering for zero seconds makes the close send a reset and drop unsent data.
  const linger reset{1, 0};
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  socket_.reset();
}

}  // namespace ondalink::net::test
