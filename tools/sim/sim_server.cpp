#include "sim_server.hpp"

#include <array>

namespace ondalink::sim {

std::unique_ptr<SimServer> SimServer::start(const Options& options, std::string& error) {
  auto terminal = PseudoTerminal::open(error);
  if (!terminal) return nullptr;
  return std::unique_ptr<SimServer>(new SimServer(std::move(*terminal), options));
}

SimServer::SimServer(PseudoTerminal terminal, const Options& options)
    : terminal_(std::move(terminal)), options_(options), device_path_(terminal_.device_path()) {
  radio_.set_band_noise(options.band_noise);
  thread_ = std::thread([this] { serve(); });
}

SimServer::~SimServer() {
  stop_.store(true);
  thread_.join();
}

void SimServer::serve() {
  std::array<std::uint8_t, 1024> buffer{};
  while (!stop_.load()) {
    if (unplug_requested_.exchange(false)) {
      std::lock_guard lock(mutex_);
      terminal_.hang_up();
    }
    if (terminal_.hung_up()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    const std::size_t count = terminal_.read(buffer, std::chrono::milliseconds(5));
    if (count == 0) continue;

    std::lock_guard lock(mutex_);
    assembler_.append(std::span(buffer.data(), count));
    while (auto frame = assembler_.next_frame()) {
      const auto now = std::chrono::steady_clock::now();
      received_.push_back({now, *frame});
      log_locked(received_.back());
      if (options_.echo) terminal_.write(*frame);
      const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - started_);
      send_locked(radio_.answer(*frame, static_cast<std::uint64_t>(elapsed.count())));
    }
  }
}

void SimServer::send_locked(const std::vector<Bytes>& frames) {
  for (const Bytes& frame : frames) terminal_.write(frame);
}

void SimServer::log_locked(const Received& received) {
  if (!options_.log) return;
  const auto ms = std::chrono::duration_cast<std::chrono::microseconds>(received.when - started_).count();
  std::fprintf(options_.log, "%10.3f ms <", static_cast<double>(ms) / 1000.0);
  for (const std::uint8_t b : received.frame) std::fprintf(options_.log, " %02X", b);
  std::fprintf(options_.log, "\n");
  std::fflush(options_.log);
}

void SimServer::tune(std::uint64_t hz) {
  std::lock_guard lock(mutex_);
  send_locked(radio_.tune(hz));
}

void SimServer::change_mode(Mode mode, std::uint8_t filter) {
  std::lock_guard lock(mutex_);
  send_locked(radio_.change_mode(mode, filter));
}

void SimServer::set_ptt(bool on) {
  std::lock_guard lock(mutex_);
  radio_.set_ptt(on);
}

void SimServer::unplug() { unplug_requested_.store(true); }

std::vector<SimServer::Received> SimServer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

void SimServer::clear_received() {
  std::lock_guard lock(mutex_);
  received_.clear();
}

SimRadio SimServer::radio() const {
  std::lock_guard lock(mutex_);
  return radio_;
}

}  // namespace ondalink::sim
