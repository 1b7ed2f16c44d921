#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "comm/frame_assembler.hpp"
#include "comm/serial_port.hpp"

namespace ondalink::test_support {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// FE FE 94 E0 <body> FD: a frame from the controller to the radio.
inline Bytes to_radio(std::initializer_list<std::uint8_t> body) {
  Bytes frame(body.size() + 5, 0xFD);
  const std::uint8_t head[] = {0xFE, 0xFE, 0x94, 0xE0};
  std::copy(std::begin(head), std::end(head), frame.begin());
  std::copy(body.begin(), body.end(), frame.begin() + 4);
  return frame;
}

// The controller's end of the simulated radio's line, opened as the program opens
// its serial port.
class ControllerLine {
 public:
  ControllerLine(const std::string& device, std::uint32_t baud) {
    auto opened = open_serial_port(device, baud);
    EXPECT_TRUE(opened.port) << device << ": " << opened.error;
    port_ = std::move(opened.port);
  }

  bool is_open() const { return port_ != nullptr; }
  void send(const Bytes& frame) { EXPECT_TRUE(port_ && port_->write_all(frame)); }

  // Everything that arrives within `span`, and whether the line failed meanwhile.
  struct Reading {
    Bytes bytes;
    bool failed = false;
  };
  Reading read_for(std::chrono::milliseconds span) {
    Reading reading;
    const auto until = std::chrono::steady_clock::now() + span;
    while (port_ && !reading.failed && std::chrono::steady_clock::now() < until) {
      reading.failed = !read_once(reading.bytes);
    }
    return reading;
  }

  // Whole frames as they arrive, until `count` have come or `timeout` has passed.
  std::vector<Bytes> frames(std::size_t count, std::chrono::milliseconds timeout = 3s) {
    std::vector<Bytes> frames;
    const auto until = std::chrono::steady_clock::now() + timeout;
    Bytes bytes;
    while (port_ && frames.size() < count && std::chrono::steady_clock::now() < until) {
      if (!read_once(bytes)) break;
      assembler_.append(bytes);
      bytes.clear();
      while (auto frame = assembler_.next_frame()) frames.push_back(std::move(*frame));
    }
    return frames;
  }

 private:
  // False when the line has failed.
  bool read_once(Bytes& into) {
    std::array<std::uint8_t, 256> buffer{};
    const auto result = port_->read_available(buffer);
    if (result.status == SerialPort::ReadStatus::Error) return false;
    if (result.status == SerialPort::ReadStatus::Empty) std::this_thread::sleep_for(2ms);
    into.insert(into.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(result.count));
    return true;
  }

  std::unique_ptr<SerialPort> port_;
  civ::FrameAssembler assembler_;
};

}  // namespace ondalink::test_support
