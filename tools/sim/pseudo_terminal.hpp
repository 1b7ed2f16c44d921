#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "base/unique_fd.hpp"

namespace ondalink::sim {

// The radio's end of a pseudo-terminal. The controller opens device_path() as
// its serial port. The far end is held open as well, so that the controller may
// come and go without the radio's end seeing a hang-up.
class PseudoTerminal {
 public:
  // Null with `error` set when the system has no pseudo-terminal to give.
  static std::optional<PseudoTerminal> open(std::string& error);

  PseudoTerminal(PseudoTerminal&&) noexcept = default;
  PseudoTerminal& operator=(PseudoTerminal&&) noexcept = default;

  const std::string& device_path() const { return path_; }

  // Bytes from the controller, waiting at most `timeout`; empty on time-out.
  std::size_t read(std::span<std::uint8_t> buffer, std::chrono::milliseconds timeout);
  void write(std::span<const std::uint8_t> bytes);

  // The speed the controller's end is set to, in bauds: both ends of a
  // pseudo-terminal share the settings. 0 when hung up or not a CI-V speed.
  unsigned line_speed() const;

  // Closes the radio's end: to the controller the line is gone.
  void hang_up() { master_.reset(); }
  bool hung_up() const { return !master_.valid(); }

 private:
  PseudoTerminal(UniqueFd master, UniqueFd far_end, std::string path)
      : master_(std::move(master)), far_end_(std::move(far_end)), path_(std::move(path)) {}
  UniqueFd master_;
  UniqueFd far_end_;
  std::string path_;
};

}  // namespace ondalink::sim
