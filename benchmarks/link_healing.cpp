// How fresh the window's values are when the radio reports nothing by itself
// (CI-V Transceive off): the time from a change on the radio's front panel to the
// application's state; and how soon a radio plugged in again answers the
// application's polls.
//
//   link_healing [front-panel-changes] [replugs]
//
// The application runs without a window against the simulated radio in this
// process; this thread plays the interface loop, woken as the window's event
// wait is. A frame follows a change within 33 ms: not counted here.
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "comm/civ_codec.hpp"
#include "app/app.hpp"
#include "percentiles.hpp"
#include "sim_server.hpp"
#include "temporary_directory.hpp"
#include "support/app_access.hpp"

namespace {

using namespace ondalink;
using namespace std::chrono_literals;
using SteadyClock = std::chrono::steady_clock;

double ms(SteadyClock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The interface loop: takes messages whenever the scheduler's waker fires, or
// every 10 ms for the application's own timers.
class InterfaceLoop {
 public:
  explicit InterfaceLoop(AppServices& services) {
    services.repaint->set_waker([this] {
      std::lock_guard lock(mutex_);
      woken_ = true;
      wake_.notify_one();
    });
    repaint_ = services.repaint;
  }
  template <class Done>
  bool run_until(App& app, SteadyClock::duration limit, Done done) {
    const auto deadline = SteadyClock::now() + limit;
    while (SteadyClock::now() < deadline) {
      {
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, 10ms, [&] { return woken_; });
        woken_ = false;
      }
      repaint_->take_request();
      app.take_messages();
      if (done()) return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool woken_ = false;
  std::shared_ptr<RepaintScheduler> repaint_;
};

}  // namespace

int main(int argc, char** argv) {
  const int changes = argc > 1 ? std::atoi(argv[1]) : 20;
  const int replugs = argc > 2 ? std::atoi(argv[2]) : 10;

  bench::TemporaryDirectory directory;
  sim::SimServer::Options options;
  options.link_path = directory.file("ic7300").string();
  std::string error;
  auto sim = sim::SimServer::start(options, error);
  if (!sim) {
    std::fprintf(stderr, "no pseudo-terminal: %s\n", error.c_str());
    return 1;
  }
  sim->set_transceive(false);
  AppServices services;
  services.list_ports = [] { return std::vector<SerialPortInfo>{}; };
  services.database = directory.database();
  services.share_radio = false;
  InterfaceLoop loop(services);
  App app(services);
  test_support::radio_of(app).port_name = sim->link_path();
  app.connect();
  if (!app.radio().connected) {
    std::fprintf(stderr, "%s\n", app.status_text().c_str());
    return 1;
  }
  // The opening sequence, and the window's hold-off of its own changes, pass first.
  loop.run_until(app, 1500ms, [] { return false; });

  std::mt19937 random(7);
  std::vector<double> delays;
  for (int i = 0; i < changes; ++i) {
    loop.run_until(app, std::chrono::milliseconds(std::uniform_int_distribution<int>(300, 700)(random)),
                   [] { return false; });
    const std::uint64_t hz = 7'000'000 + 1'000 * static_cast<std::uint64_t>(i + 1);
    const auto turned = SteadyClock::now();
    sim->tune(hz);
    if (loop.run_until(app, 5s, [&] { return app.radio().frequency == hz; })) {
      delays.push_back(ms(SteadyClock::now() - turned));
    } else {
      std::printf("change %d never reached the window\n", i);
    }
  }
  bench::print_percentiles("front-panel change to the window's state, transceive off", delays, 0);

  std::vector<double> returns;
  for (int i = 0; i < replugs; ++i) {
    if (!sim->replug(error)) {
      std::fprintf(stderr, "replug: %s\n", error.c_str());
      return 1;
    }
    const auto back = SteadyClock::now();
    sim->clear_received();
    const bool answered = loop.run_until(app, 10s, [&] {
      if (!app.radio().connected) return false;
      const auto received = sim->received();
      const auto poll = civ::poll_frame(civ::Poll::SMeter);
      return std::any_of(received.begin(), received.end(), [&](const auto& r) {
        return std::equal(r.frame.begin(), r.frame.end(), poll.begin(), poll.end());
      });
    });
    if (answered) returns.push_back(ms(SteadyClock::now() - back));
    loop.run_until(app, 500ms, [] { return false; });
  }
  bench::print_percentiles("port back to the first poll answered", returns, 0);
  app.on_exit();
  return 0;
}
