#include "net/server/line_server.hpp"

#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <exception>
#include <system_error>
#include <utility>

#include "net/server/listener.hpp"

namespace ondalink::net {

LineServer::LineServer(std::string_view address, SessionFactory factory) {
  Listener listener = open_listener(address);
  if (!listener.socket.valid()) {
    failure_ = std::move(listener.error);
    return;
  }
  listener_ = std::move(listener.socket);
  address_ = std::move(listener.address);
  port_ = listener.port;
  stop_ = UniqueFd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!stop_.valid()) {
    listener_.reset();
    failure_ = "Serveur impossible à démarrer : " + std::generic_category().message(errno);
    return;
  }
  try {
    loop_ = std::make_unique<ServerLoop>(listener_.get(), stop_.get(), std::move(factory), client_count_);
    thread_ = std::thread([this] { serve(); });
  } catch (const std::exception& e) {
    listener_.reset();
    failure_ = std::string("Serveur impossible à démarrer : ") + e.what();
  }
}

LineServer::~LineServer() {
  if (!thread_.joinable()) return;
  const std::uint64_t one = 1;
  // Fails only when the counter is full, and the descriptor is readable then anyway.
  [[maybe_unused]] const auto written = ::write(stop_.get(), &one, sizeof one);
  thread_.join();
}

ServerStatus LineServer::status() const {
  ServerStatus status;
  status.address = address_;
  status.port = port_;
  status.clients = client_count_.load();
  // The server thread takes the lock only to record its own failure.
  std::lock_guard lock(failure_mutex_);
  status.listening = failure_.empty();
  status.error = failure_;
  return status;
}

void LineServer::serve() {
  // Named for whoever looks at the process's threads (top -H, /proc).
  pthread_setname_np(pthread_self(), "ondalink-net");
  try {
    loop_->run();
  } catch (const std::exception& e) {
    record_failure(std::string("Serveur arrêté : ") + e.what());
  } catch (...) {
    record_failure("Serveur arrêté : erreur interne");
  }
  // A session whose end() throws does not keep the others from theirs.
  while (loop_->has_clients()) {
    try {
      loop_->end_all();
    } catch (const std::exception& e) {
      record_failure(std::string("Serveur arrêté : ") + e.what());
    } catch (...) {
      record_failure("Serveur arrêté : erreur interne");
    }
  }
}

void LineServer::record_failure(std::string error) {
  // Clients trying to come now are refused, not left waiting in the backlog.
  listener_.reset();
  std::lock_guard lock(failure_mutex_);
  if (failure_.empty()) failure_ = std::move(error);
}

}  // namespace ondalink::net
