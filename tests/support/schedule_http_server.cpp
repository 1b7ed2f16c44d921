// Serves a schedule file over HTTP on 127.0.0.1, where the program downloads the
// schedule from (the paths of this season and of the one before), for scripts that
// point the program at it with ONDALINK_EIBI_SERVER. Prints "127.0.0.1:PORT" once
// it listens, then "GET PATH" for every request as it comes; stops on SIGTERM or SIGINT.
// Usage: schedule_http_server FILE   Exit status: 0 stopped, 1 cannot serve, 2 usage.
#include <pthread.h>
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "database/eibi_season.hpp"
#include "support/http_test_server.hpp"

using namespace ondalink;

namespace {

// Prints the requests not printed yet; returns how many are printed in all.
std::size_t print_requests(const test_support::HttpTestServer& server, std::size_t printed) {
  const auto paths = server.requested_paths();
  for (; printed < paths.size(); ++printed) std::printf("GET %s\n", paths[printed].c_str());
  std::fflush(stdout);
  return printed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  std::ifstream file(argv[1], std::ios::binary);
  std::ostringstream body;
  body << file.rdbuf();
  if (!file || body.str().empty()) {
    std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
    return 1;
  }

  // Blocked before the server's thread starts, which inherits the mask, so that
  // only the wait below takes them.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const db::EibiSeason season = db::season_on(today);
  const test_support::HttpReply reply{200, body.str(), test_support::HttpReply::Ending::Complete};
  auto server = test_support::HttpTestServer::start(
      {{season.file_path(), reply}, {season.previous().file_path(), reply}});
  if (!server) {
    std::fprintf(stderr, "%s: %s\n", argv[0], server.error().message.c_str());
    return 1;
  }
  std::printf("%s\n", (*server)->address().c_str());
  std::fflush(stdout);

  std::size_t printed = 0;
  const timespec poll_interval{0, 100'000'000};
  for (;;) {
    const int signal_number = sigtimedwait(&stop_signals, nullptr, &poll_interval);
    printed = print_requests(**server, printed);
    if (signal_number > 0 || (signal_number < 0 && errno != EAGAIN && errno != EINTR)) break;
  }
  return 0;
}
