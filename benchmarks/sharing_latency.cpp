// What a station program sees of the radio through this one, over loopback:
// the round trip of a read (answered from the live state, without the radio),
// how long a set takes to reach the radio through the interface's loop, and
// what a client polling once a second costs the server's thread.
//
//   sharing_latency [reads] [sets] [polling-seconds]
//
// The application runs without a window against the simulated radio in this
// process; this thread plays the interface loop, woken as the window would be.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "comm/civ_codec.hpp"
#include "app/app.hpp"
#include "loopback_socket.hpp"
#include "percentiles.hpp"
#include "sim_server.hpp"
#include "temporary_directory.hpp"
#include "support/app_access.hpp"

namespace {

using namespace ondalink;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// CPU seconds of this process's thread named `name`.
double thread_cpu_seconds(const std::string& name) {
  DIR* tasks = ::opendir("/proc/self/task");
  if (!tasks) return 0;
  double seconds = 0;
  while (const dirent* entry = ::readdir(tasks)) {
    const std::string task = std::string("/proc/self/task/") + entry->d_name;
    std::ifstream comm(task + "/comm");
    std::string thread_name;
    if (!std::getline(comm, thread_name) || thread_name != name) continue;
    std::ifstream stat(task + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    std::string rest = text.substr(text.rfind(')') + 2);
    std::vector<std::string> fields;
    for (std::size_t at = 0, next; at < rest.size(); at = next + 1) {
      next = rest.find(' ', at);
      if (next == std::string::npos) next = rest.size();
      fields.push_back(rest.substr(at, next - at));
    }
    if (fields.size() > 12) seconds += (std::stod(fields[11]) + std::stod(fields[12])) / sysconf(_SC_CLK_TCK);
  }
  ::closedir(tasks);
  return seconds;
}

class Client {
 public:
  explicit Client(std::uint16_t port) : socket_(port) {
    if (!socket_.connected()) {
      std::perror("connect");
      std::exit(1);
    }
  }

  // Sends a line and reads until the answer's last line (`lines` of them).
  std::string ask(const std::string& line, int lines = 1) {
    if (!socket_.send_line(line)) std::exit(1);
    std::string reply;
    while (std::count(reply.begin(), reply.end(), '\n') < lines) {
      if (!socket_.receive(reply)) std::exit(1);
    }
    return reply;
  }

 private:
  bench::LoopbackSocket socket_;
};

}  // namespace

int main(int argc, char** argv) {
  const int reads = argc > 1 ? std::atoi(argv[1]) : 200;
  const int sets = argc > 2 ? std::atoi(argv[2]) : 100;
  const int polling_seconds = argc > 3 ? std::atoi(argv[3]) : 30;

  std::string error;
  auto sim = sim::SimServer::start({}, error);
  if (!sim) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", error.c_str());
    return 1;
  }
  bench::TemporaryDirectory directory;
  AppServices services;
  services.list_ports = [] { return std::vector<SerialPortInfo>{}; };
  services.database = directory.database();
  services.share_radio = false;
  // The interface loop: woken by the scheduler's waker, as the window's event wait is.
  std::mutex mutex;
  std::condition_variable woken;
  bool wake = false;
  services.repaint->set_waker([&] {
    std::lock_guard lock(mutex);
    wake = true;
    woken.notify_one();
  });
  App app(services);
  test_support::radio_of(app).port_name = sim->device_path();
  test_support::radio_of(app).rigctl_listen = "127.0.0.1:0";
  app.apply_sharing_settings();
  app.connect();
  if (!app.radio().connected || app.sharing().port() == 0) {
    std::fprintf(stderr, "%s / %s\n", app.status_text().c_str(), app.sharing().status().c_str());
    return 1;
  }
  app.take_messages();

  std::atomic<bool> done{false};
  std::thread client_thread([&] {
    // The opening sequence goes out first (18 commands, 20 ms apart): sets meanwhile would queue behind it.
    std::this_thread::sleep_for(1s);
    Client client(app.sharing().port());
    std::vector<double> round_trips;
    for (int i = 0; i < reads; ++i) {
      const auto start = SteadyClock::now();
      client.ask("f");
      round_trips.push_back(ms(SteadyClock::now() - start));
    }
    bench::print_percentiles("read round trip (f)", round_trips, 3);

    std::vector<SteadyClock::time_point> sent;
    std::vector<std::uint64_t> frequencies;
    for (int i = 0; i < sets; ++i) {
      const std::uint64_t hz = 7'000'000 + 100 * static_cast<std::uint64_t>(i + 1);
      sent.push_back(SteadyClock::now());
      frequencies.push_back(hz);
      client.ask("F " + std::to_string(hz));
      std::this_thread::sleep_for(50ms);  // a program's pace, and past the window's hold-off of its own changes
    }
    std::this_thread::sleep_for(200ms);
    const auto received = sim->received();
    std::vector<double> to_radio;
    for (int i = 0; i < sets; ++i) {
      const auto frame = *civ::command_frame(cmd::SetFrequency{frequencies[static_cast<std::size_t>(i)]}, 1);
      const auto it = std::find_if(received.begin(), received.end(), [&](const auto& r) { return r.frame == frame; });
      if (it != received.end()) to_radio.push_back(ms(it->when - sent[static_cast<std::size_t>(i)]));
    }
    if (to_radio.size() != static_cast<std::size_t>(sets)) {
      std::printf("%zu of %d sets never reached the radio\n", static_cast<std::size_t>(sets) - to_radio.size(), sets);
      std::size_t writes = 0;
      for (const auto& r : received) writes += r.frame.size() > 4 && r.frame[4] == 0x05;
      std::printf("frequency writes received: %zu\n", writes);
    }
    if (!to_radio.empty()) bench::print_percentiles("set to radio (F)", to_radio, 3);

    const double cpu_before = thread_cpu_seconds("ondalink-net");
    for (int s = 0; s < polling_seconds; ++s) {
      client.ask("f");
      client.ask("m", 2);
      client.ask("t");
      std::this_thread::sleep_for(1s);
    }
    const double cpu = thread_cpu_seconds("ondalink-net") - cpu_before;
    std::printf("a client reading f, m and t once a second for %d s: server thread %.3f %% of a core\n",
                polling_seconds, 100.0 * cpu / polling_seconds);
    done = true;
    std::lock_guard lock(mutex);
    wake = true;
    woken.notify_one();
  });

  while (!done) {
    std::unique_lock lock(mutex);
    woken.wait_for(lock, 100ms, [&] { return wake; });
    const bool by_request = std::exchange(wake, false);
    lock.unlock();
    if (by_request && services.repaint->take_request()) app.take_messages();
  }
  client_thread.join();
  app.on_exit();
  return 0;
}
