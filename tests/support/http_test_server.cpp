/*
 * Serves scripted HTTP replies on a loopback socket from one background thread, so that a client
 * can be tried against whole, stalled and cut-off answers. start() makes the socket and a wake
 * pipe, and the constructor launches serve(), which accepts one client at a time and hands it to
 * answer(). Each poll on that thread also watches the read end of the pipe; the destructor writes
 * to it and then joins. The mutex guards only the list of requested paths, which both threads use.
 */
#include "support/http_test_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace ondalink::test_support {

namespace {

// Limits one wait for request bytes, so it starts anew after each chunk received.
constexpr int kRequestTimeoutMs = 5000;
constexpr std::size_t kMaxRequestBytes = 64 * 1024;

Failure system_failure(const std::string& what) { return Failure{what + ": " + std::strerror(errno)}; }

std::string reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// The path of "GET /path HTTP/1.1", or the whole first line when it is not one.
std::string request_path(const std::string& request) {
  const std::string line = request.substr(0, request.find("\r\n"));
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from index 4.
  // Without any space, first_space + 1 wraps to 0 and the second search fails too, so the whole
  // line is returned.
  const std::size_t first_space = line.find(' ');
  const std::size_t second_space = line.find(' ', first_space + 1);
  if (first_space == std::string::npos || second_space == std::string::npos) return line;
  return line.substr(first_space + 1, second_space - first_space - 1);
}

}  // namespace

Outcome<std::unique_ptr<HttpTestServer>> HttpTestServer::start(std::map<std::string, HttpReply> replies) {
  UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) return system_failure("socket");
  const int yes = 1;
  ::setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname() below reads back which one, in
  // network byte order.
  address.sin_port = 0;
  if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    return system_failure("bind 127.0.0.1");
  }
  if (::listen(listener.get(), 16) != 0) return system_failure("listen");
  socklen_t length = sizeof address;
  if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    return system_failure("getsockname");
  }
  int wake[2];
  if (::pipe2(wake, O_CLOEXEC) != 0) return system_failure("pipe");
  return std::unique_ptr<HttpTestServer>(new HttpTestServer(std::move(listener), UniqueFd(wake[0]),
                                                            UniqueFd(wake[1]), ntohs(address.sin_port),
                                                            std::move(replies)));
}

// thread_ is declared last in the class, so the other members are ready before serve() runs on the
// new thread.
HttpTestServer::HttpTestServer(UniqueFd listener, UniqueFd wake_read, UniqueFd wake_write, std::uint16_t port,
                               std::map<std::string, HttpReply> replies)
    : listener_(std::move(listener)),
      wake_read_(std::move(wake_read)),
      wake_write_(std::move(wake_write)),
      port_(port),
      replies_(std::move(replies)),
      thread_([this] { serve(); }) {}

HttpTestServer::~HttpTestServer() {
  // The pipe stays readable from now on, so every wait of the server thread ends.
  const char stop = 's';
  [[maybe_unused]] const auto written = ::write(wake_write_.get(), &stop, 1);
  // Joined before the members go, since the thread still uses the descriptors, the mutex and the
  // path list.
  thread_.join();
}

std::string HttpTestServer::address() const { return "127.0.0.1:" + std::to_string(port_); }

std::vector<std::string> HttpTestServer::requested_paths() const {
  std::lock_guard lock(mutex_);
  return paths_;
}

void HttpTestServer::serve() {
  for (;;) {
    pollfd waits[2] = {{listener_.get(), POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    // After EINTR both revents are still 0 from the initialiser, so the loop just polls again.
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents != 0) return;
    if ((waits[0].revents & POLLIN) == 0) continue;
    UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (client.get() >= 0) answer(client.get());
  }
}

void HttpTestServer::answer(int client) {
  std::string request;
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < kMaxRequestBytes) {
    pollfd waits[2] = {{client, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(waits, 2, kRequestTimeoutMs) <= 0 || waits[1].revents != 0) return;
    char buffer[4096];
    const ssize_t count = ::recv(client, buffer, sizeof buffer, 0);
    if (count <= 0) return;
    request.append(buffer, static_cast<std::size_t>(count));
  }
  const std::string path = request_path(request);
  {
    // Recorded before any reply byte is sent, so a client that has seen an answer finds its path
    // in requested_paths().
    std::lock_guard lock(mutex_);
    paths_.push_back(path);
  }
  const auto found = replies_.find(path);
  const HttpReply reply = found != replies_.end() ? found->second : HttpReply{404, "Not Found\n"};
  // The announced length is that of the whole body even when only half follows: for a 5-byte body
  // the client is told 5 and gets 2, so it can tell that the reply was cut.
  const std::string headers = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason_phrase(reply.status) +
                              "\r\nContent-Type: text/plain\r\nContent-Length: " +
                              std::to_string(reply.body.size()) + "\r\nConnection: close\r\n\r\n";
  if (!send_all(client, headers)) return;
  const std::string half = reply.body.substr(0, reply.body.size() / 2);
  switch (reply.ending) {
    case HttpReply::Ending::Complete: send_all(client, reply.body); return;
    case HttpReply::Ending::CloseMidBody: send_all(client, half); return;
    case HttpReply::Ending::StallAfterHeaders: wait_for_close(client); return;
    case HttpReply::Ending::StallMidBody:
      if (send_all(client, half)) wait_for_close(client);
      return;
  }
}

void HttpTestServer::wait_for_close(int client) const {
  for (;;) {
    pollfd waits[2] = {{client, POLLIN, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return;
    if (waits[1].revents != 0) return;
    if (waits[0].revents == 0) continue;
    // Whatever the client still sends is read and dropped; 0 from recv() means that it closed.
    char buffer[512];
    if (::recv(client, buffer, sizeof buffer, 0) <= 0) return;
  }
}

bool HttpTestServer::send_all(int client, const std::string& bytes) const {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    pollfd waits[2] = {{client, POLLOUT, 0}, {wake_read_.get(), POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 && errno != EINTR) return false;
    if (waits[1].revents != 0) return false;
    if (waits[0].revents == 0) continue;
    // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE, which by default
    // would end the process. MSG_DONTWAIT keeps a large send from blocking after poll(), where the
    // wake pipe would go unnoticed.
    const ssize_t count = ::send(client, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (count < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (count < 0) return false;
    sent += static_cast<std::size_t>(count);
  }
  return true;
}

}  // namespace ondalink::test_support
