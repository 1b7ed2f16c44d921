// Station programs polling the shared radio: CLIENTS connections to a running
// program's sharing address, each sending its commands in turn RATE times a
// second for SECONDS, in the extended form ("+f") so that every answer ends with
// its RPRT line. Prints the round trip of each command and any error answer.
//
//   rigctl_clients PORT CLIENTS RATE SECONDS COMMAND...
//   rigctl_clients 4532 8 10 30 f '\get_vfo_info VFOA'

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "loopback_socket.hpp"
#include "percentiles.hpp"

namespace {

using SteadyClock = std::chrono::steady_clock;

struct Results {
  std::mutex mutex;
  std::map<std::string, std::vector<double>> round_trips_ms;
  std::map<std::string, int> errors;
  int failures = 0;
};

class Connection {
 public:
  explicit Connection(std::uint16_t port) : socket_(port) {}
  bool connected() const { return socket_.connected(); }

  // The whole answer to `command`, up to its RPRT line; nothing when the line failed.
  std::optional<std::string> ask(const std::string& command) {
    if (!socket_.send_line("+" + command)) return std::nullopt;
    for (;;) {
      const auto end = pending_.find("RPRT ");
      const auto line_end = end == std::string::npos ? end : pending_.find('\n', end);
      if (line_end != std::string::npos) {
        std::string answer = pending_.substr(0, line_end + 1);
        pending_.erase(0, line_end + 1);
        return answer;
      }
      if (!socket_.receive(pending_)) return std::nullopt;
    }
  }

 private:
  ondalink::bench::LoopbackSocket socket_;
  std::string pending_;
};

void poll(std::uint16_t port, double rate, double seconds, const std::vector<std::string>& commands, Results& results) {
  Connection connection(port);
  if (!connection.connected()) {
    std::lock_guard lock(results.mutex);
    ++results.failures;
    return;
  }
  const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(1.0 / rate));
  const auto end = SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(seconds));
  auto next = SteadyClock::now();
  while (next < end) {
    std::this_thread::sleep_until(next);
    for (const std::string& command : commands) {
      const auto sent = SteadyClock::now();
      const auto answer = connection.ask(command);
      const double ms = std::chrono::duration<double, std::milli>(SteadyClock::now() - sent).count();
      std::lock_guard lock(results.mutex);
      if (!answer) {
        ++results.failures;
        return;
      }
      results.round_trips_ms[command].push_back(ms);
      if (answer->find("RPRT 0\n") == std::string::npos) ++results.errors[command];
    }
    next += period;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: rigctl_clients PORT CLIENTS RATE SECONDS COMMAND...\n");
    return 2;
  }
  const auto port = static_cast<std::uint16_t>(std::atoi(argv[1]));
  const int clients = std::atoi(argv[2]);
  const double rate = std::atof(argv[3]);
  const double seconds = std::atof(argv[4]);
  if (port == 0 || clients <= 0 || rate <= 0 || seconds <= 0) {
    std::fprintf(stderr, "rigctl_clients: PORT, CLIENTS, RATE and SECONDS must be positive\n");
    return 2;
  }
  const std::vector<std::string> commands(argv + 5, argv + argc);
  Results results;
  std::vector<std::thread> threads;
  for (int i = 0; i < clients; ++i) {
    threads.emplace_back([&] { poll(port, rate, seconds, commands, results); });
  }
  for (std::thread& thread : threads) thread.join();
  for (const auto& [command, times] : results.round_trips_ms) {
    ondalink::bench::print_percentiles(("round trip of " + command).c_str(), times, 3);
    if (const auto errors = results.errors.find(command); errors != results.errors.end()) {
      std::printf("  %d answers to %s were errors\n", errors->second, command.c_str());
    }
  }
  if (results.failures > 0) {
    std::printf("%d clients lost their connection\n", results.failures);
    return 1;
  }
  return 0;
}
