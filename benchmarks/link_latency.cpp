// How long a command takes from the interface's send to the radio's end of the
// line (also while the radio streams its spectrum scope, 10 sweeps a second), how
// long an unkey takes until the radio is in receive (on a quiet line, while the
// operator turns the wheel 60 times a second, on a line with 1 % faults, and from
// the moment a radio that heard nothing for 3 s hears again), and how much CPU
// the link worker uses while connected and idle.
//
//   link_latency [commands] [idle-seconds] [unkeys]
//
// Latency runs against the simulated radio in this process; the idle CPU run
// starts ondalink-sim as a separate process so that only the worker is counted.
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <optional>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <atomic>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "comm/civ_codec.hpp"
#include "comm/open_link.hpp"
#include "percentiles.hpp"
#include "sim_server.hpp"

extern char** environ;

namespace {

using namespace ondalink;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_utime.tv_usec / 1e6 + usage.ru_stime.tv_sec + usage.ru_stime.tv_usec / 1e6;
}

struct Link {
  Sender<RadioCommand> commands;
  Receiver<RadioEvent> events;
  StopFlag stop = make_stop_flag();
  std::shared_ptr<TransmitState> transmit = std::make_shared<TransmitState>();
  std::unique_ptr<LinkThread> worker;

  // As the window keys and unkeys: recorded in the transmit state, then sent.
  void ptt(bool on) {
    if (on) {
      transmit->key(KeySource::Button);
    } else {
      transmit->unkey();
    }
    commands.send(cmd::SetPtt{on});
  }
};

Link connect_to(const std::string& device) {
  Link link;
  auto [command_tx, command_rx] = make_channel<RadioCommand>();
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  link.commands = std::move(command_tx);
  link.events = std::move(event_rx);
  OpenedLink opened = open_link(device, 115200, std::move(event_tx), std::move(command_rx), {}, link.stop,
                                open_serial_port, {}, link.transmit);
  if (!opened.worker) {
    std::fprintf(stderr, "%s\n", opened.error.c_str());
    std::exit(1);
  }
  link.worker = std::move(opened.worker);
  return link;
}

std::unique_ptr<sim::SimServer> start_sim(unsigned scope_hz = 0, double fault_rate = 0.0) {
  std::string error;
  sim::SimServer::Options options;
  if (scope_hz) options.scope_hz = scope_hz;
  options.fault_rate = fault_rate;
  auto sim = sim::SimServer::start(options, error);
  if (!sim) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", error.c_str());
    std::exit(1);
  }
  return sim;
}

// `scope_hz`: the radio streams that many sweeps a second meanwhile (none for 0).
void measure_latency(int count, unsigned scope_hz) {
  const auto sim = start_sim(scope_hz);
  Link link = connect_to(sim->device_path());
  if (scope_hz) link.commands.send(cmd::SetScopeOutput{true});
  std::this_thread::sleep_for(300ms);

  std::mt19937 random(7);
  std::uniform_int_distribution<int> pause_us(0, 40'000);
  std::vector<double> latencies;
  for (int i = 0; i < count; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(pause_us(random)));
    const RadioCommand command = cmd::SetFrequency{7'000'000u + static_cast<std::uint64_t>(i) * 10};
    const auto frame = *civ::command_frame(command, 1);
    sim->clear_received();
    const auto sent = Clock::now();
    link.commands.send(command);
    for (;;) {
      const auto received = sim->received();
      const auto it = std::find_if(received.begin(), received.end(), [&](const auto& r) { return r.frame == frame; });
      if (it != received.end()) {
        latencies.push_back(ms(it->when - sent));
        break;
      }
      std::this_thread::sleep_for(200us);
    }
  }
  link.stop->store(true);
  std::size_t sweeps = 0;
  while (auto event = link.events.try_receive()) sweeps += std::holds_alternative<evt::Sweep>(*event);
  bench::print_percentiles(scope_hz ? "command latency while the scope streams, commands" : "command latency, commands",
                           latencies);
  if (scope_hz) std::printf("  whole sweeps received meanwhile: %zu\n", sweeps);
}

// Polls `done` until it holds or `limit` passes; when it held.
template <class Done>
std::optional<Clock::time_point> wait_for(Done done, Clock::duration limit) {
  const auto until = Clock::now() + limit;
  while (Clock::now() < until) {
    if (done()) return Clock::now();
    std::this_thread::sleep_for(200us);
  }
  return std::nullopt;
}

struct UnkeyCondition {
  const char* what;
  double fault_rate = 0.0;
  bool wheel = false;                         // 60 frequency changes a second all along
  std::chrono::milliseconds deaf_for{0};      // the radio hears nothing from the unkey on
};

// From the unkey's send (or from the moment a deaf radio hears again) until the
// radio is in receive. Keys lost on a faulty line are not repeated: those rounds
// are counted and skipped.
void measure_unkey(const UnkeyCondition& condition, int count) {
  const auto sim = start_sim(0, condition.fault_rate);
  Link link = connect_to(sim->device_path());
  std::this_thread::sleep_for(500ms);

  std::atomic<bool> streaming{condition.wheel};
  std::thread wheel([&] {
    std::uint64_t hz = 7'000'000;
    auto next = Clock::now();
    while (streaming.load()) {
      link.commands.send(cmd::SetFrequency{hz += 10});
      next += std::chrono::microseconds(16'667);
      std::this_thread::sleep_until(next);
    }
  });

  const auto keyed = [&] { return sim->radio().ptt(); };
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pause_ms(60, 160);
  std::vector<double> latencies;
  int keys_lost = 0, never_unkeyed = 0;
  for (int i = 0; i < count; ++i) {
    link.ptt(true);
    if (!wait_for(keyed, 1s)) {
      ++keys_lost;
      link.ptt(false);
      std::this_thread::sleep_for(300ms);
      continue;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
    if (condition.deaf_for.count() > 0) sim->set_deaf_for(condition.deaf_for);
    const auto sent = Clock::now();
    link.ptt(false);
    const auto from = sent + condition.deaf_for;
    const auto receiving = wait_for([&] { return !keyed(); }, condition.deaf_for + 10s);
    if (!receiving) {
      ++never_unkeyed;
      continue;
    }
    latencies.push_back(ms(*receiving - from));
    std::this_thread::sleep_for(std::chrono::milliseconds(pause_ms(random)));
  }
  streaming.store(false);
  wheel.join();
  link.stop->store(true);
  bench::print_percentiles(condition.what, latencies);
  std::printf("  keys lost on the line (skipped): %d, unkeys never reaching receive: %d\n", keys_lost, never_unkeyed);
}

void measure_idle_cpu(int seconds) {
  int out[2];
  if (pipe(out) != 0) std::exit(1);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  const std::string program = ONDALINK_SIM_EXECUTABLE;
  char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", program.c_str());
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string device;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') device += c;

  {
    Link link = connect_to(device);
    std::this_thread::sleep_for(1s);
    while (link.events.try_receive()) {
    }
    const double before = cpu_seconds();
    const auto start = Clock::now();
    for (int s = 0; s < seconds * 10; ++s) {
      std::this_thread::sleep_for(100ms);
      while (link.events.try_receive()) {
      }
    }
    const double used = cpu_seconds() - before;
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("worker CPU while connected and idle: %.3f s over %.1f s = %.2f %% of a core\n", used, wall,
                100.0 * used / wall);
    link.stop->store(true);
  }
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace

int main(int argc, char** argv) {
  const int commands = argc > 1 ? std::atoi(argv[1]) : 300;
  const int idle_seconds = argc > 2 ? std::atoi(argv[2]) : 20;
  const int unkeys = argc > 3 ? std::atoi(argv[3]) : 200;
  measure_latency(commands, 0);
  measure_latency(commands, 10);
  measure_unkey({"unkey to receive, quiet line"}, unkeys);
  measure_unkey({"unkey to receive, 60 frequency changes a second", 0.0, true}, unkeys);
  measure_unkey({"unkey to receive, 1 % line faults", 0.01}, unkeys);
  measure_unkey({"receive after a radio deaf for 3 s hears again", 0.0, false, 3000ms}, std::max(1, unkeys / 20));
  measure_idle_cpu(idle_seconds);
}
