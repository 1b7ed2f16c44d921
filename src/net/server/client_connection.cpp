#include "net/server/client_connection.hpp"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <string_view>
#include <utility>

#include "net/server/server_limits.hpp"

namespace ondalink::net {

namespace {

// One read per wake-up and client, so that a client sending without pause
// cannot keep the server from the others.
constexpr std::size_t kReadChunk = 4096;

bool would_block(int error) { return error == EAGAIN || error == EWOULDBLOCK || error == EINTR; }

}  // namespace

ClientConnection::ClientConnection(UniqueFd socket, std::unique_ptr<LineSession> session)
    : socket_(std::move(socket)), session_(std::move(session)) {}

short ClientConnection::wanted_events() const {
  short events = 0;
  if (!closing_) events |= POLLIN;
  if (!output_.empty()) events |= POLLOUT;
  return events;
}

bool ClientConnection::receive() {
  std::array<char, kReadChunk> buffer;
  const ssize_t count = ::recv(socket_.get(), buffer.data(), buffer.size(), 0);
  if (count == 0) return false;
  if (count < 0) return would_block(errno);
  input_.append(buffer.data(), static_cast<std::size_t>(count));
  return answer_lines();
}

bool ClientConnection::answer_lines() {
  std::size_t start = 0;
  for (std::size_t end = input_.find('\n'); end != std::string::npos && !closing_;
       start = end + 1, end = input_.find('\n', start)) {
    if (end - start > kMaxLineBytes) return false;
    output_ += session_->answer(std::string_view(input_).substr(start, end - start));
    closing_ = session_->wants_close();
  }
  if (closing_) {
    // Whatever follows the request to leave is not answered.
    input_.clear();
    return true;
  }
  input_.erase(0, start);
  return input_.size() <= kMaxLineBytes;
}

bool ClientConnection::send_pending() {
  while (!output_.empty()) {
    const ssize_t count = ::send(socket_.get(), output_.data(), output_.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      return false;
    }
    output_.erase(0, static_cast<std::size_t>(count));
  }
  if (output_.size() <= kMaxPendingOutput) return true;
  // A client that does not read is cut off: with the reset, the close that follows
  // discards what the system still holds for it rather than trickle it out.
  const linger reset{1, 0};
  ::setsockopt(socket_.get(), SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
  return false;
}

void ClientConnection::end() {
  if (std::exchange(ended_, true)) return;
  session_->end();
}

}  // namespace ondalink::net
