#include "net/server/server_loop.hpp"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <utility>

#include "base/unique_fd.hpp"
#include "net/server/server_limits.hpp"

namespace ondalink::net {

namespace {

// Connections accepted per wake-up, so that a flood of them cannot keep the
// server from its clients.
constexpr int kAcceptsPerWake = 16;
// Without a descriptor left, the waiting connection keeps the listening socket
// readable: accepting waits this long rather than spin.
constexpr std::chrono::milliseconds kAcceptPause{200};

constexpr std::size_t kStopIndex = 0;
constexpr std::size_t kListenerIndex = 1;
constexpr std::size_t kFirstClientIndex = 2;

bool set_option(int socket, int level, int name, int value) {
  return ::setsockopt(socket, level, name, &value, sizeof value) == 0;
}

}  // namespace

bool enable_keepalive(int socket) {
  // Every option is tried, so that one refused still leaves the others set.
  bool all = set_option(socket, IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds);
  all = set_option(socket, IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds) && all;
  all = set_option(socket, IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes) && all;
  all = set_option(socket, IPPROTO_TCP, TCP_USER_TIMEOUT, kUnacknowledgedLimitMs) && all;
  return set_option(socket, SOL_SOCKET, SO_KEEPALIVE, 1) && all;
}

ServerLoop::ServerLoop(int listener, int stop, SessionFactory factory, std::atomic<std::size_t>& client_count)
    : listener_(listener), stop_(stop), factory_(std::move(factory)), client_count_(client_count) {
  clients_.reserve(kMaxClients);
  waits_.reserve(kFirstClientIndex + kMaxClients);
}

void ServerLoop::run() {
  for (;;) {
    if (accept_again_ && Clock::now() >= *accept_again_) accept_again_.reset();
    waits_.clear();
    waits_.push_back({stop_, POLLIN, 0});
    // poll() skips a negative descriptor.
    waits_.push_back({accept_again_ ? -1 : listener_, POLLIN, 0});
    for (const auto& client : clients_) waits_.push_back({client->fd(), client->wanted_events(), 0});

    if (::poll(waits_.data(), waits_.size(), poll_timeout_ms()) < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category(), "poll");
    }
    if (waits_[kStopIndex].revents != 0) return;

    for (std::size_t i = 0; i < clients_.size(); ++i) {
      const short revents = waits_[kFirstClientIndex + i].revents;
      bool keep = true;
      // A session that throws takes only its own client down.
      try {
        keep = serve(*clients_[i], revents);
      } catch (...) {
        keep = false;
      }
      // Dropped at once: end() is what unkeys a transmitter this client keyed.
      if (!keep) drop(clients_[i]);
    }
    std::erase(clients_, nullptr);
    if ((waits_[kListenerIndex].revents & POLLIN) != 0) accept_clients();
    publish_count();
  }
}

bool ServerLoop::serve(ClientConnection& client, short revents) {
  if ((revents & POLLNVAL) != 0) return false;
  // Hang-ups and errors are read as well: recv() tells the end of the input or the error.
  if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
    if (client.closing() || !client.receive()) return false;
  }
  if (!client.send_pending()) return false;
  return !client.done();
}

void ServerLoop::accept_clients() {
  for (int i = 0; i < kAcceptsPerWake; ++i) {
    UniqueFd socket(::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
    if (!socket.valid()) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
        accept_again_ = Clock::now() + kAcceptPause;
      }
      return;
    }
    // Accepted and closed at once rather than left waiting in the backlog.
    if (clients_.size() >= kMaxClients) continue;
    set_option(socket.get(), IPPROTO_TCP, TCP_NODELAY, 1);
    // Served even without it: its vanishing is then noticed only when a write fails.
    enable_keepalive(socket.get());
    // Counted already while its session is made, as it is no longer while the session ends:
    // the interface, told of either, reads the new count.
    client_count_.store(clients_.size() + 1);
    auto session = factory_ ? factory_() : nullptr;
    if (!session) {
      publish_count();
      continue;
    }
    clients_.push_back(std::make_unique<ClientConnection>(std::move(socket), std::move(session)));
  }
}

void ServerLoop::drop(std::unique_ptr<ClientConnection>& slot) {
  const auto client = std::move(slot);
  publish_count();
  client->end();
}

void ServerLoop::end_all() {
  while (!clients_.empty()) {
    auto client = std::move(clients_.back());
    clients_.pop_back();
    publish_count();
    // A slot is empty when an end() threw while run() was dropping clients.
    if (client) client->end();
  }
}

int ServerLoop::poll_timeout_ms() const {
  if (!accept_again_) return -1;
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(*accept_again_ - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

void ServerLoop::publish_count() {
  client_count_.store(static_cast<std::size_t>(
      std::count_if(clients_.begin(), clients_.end(), [](const auto& client) { return client != nullptr; })));
}

}  // namespace ondalink::net
