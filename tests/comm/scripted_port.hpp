#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "comm/serial_port.hpp"

namespace ondalink::test_support {

// A serial port whose reads always time out at once and whose writes are kept;
// hooks let a test act at a chosen point of the worker's cycle, so the order of
// events does not depend on thread timing.
class ScriptedPort final : public SerialPort {
 public:
  using Frame = std::vector<std::uint8_t>;

  struct Shared {
    std::mutex mutex;
    std::vector<Frame> written;
    std::function<void(const Frame&)> on_write;
    std::function<void(int read_number)> on_read;
  };

  explicit ScriptedPort(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  bool write_all(std::span<const std::uint8_t> bytes) override {
    const Frame frame(bytes.begin(), bytes.end());
    {
      std::lock_guard lock(shared_->mutex);
      shared_->written.push_back(frame);
    }
    if (shared_->on_write) shared_->on_write(frame);
    return true;
  }

  ReadResult read(std::span<std::uint8_t>, std::chrono::milliseconds) override {
    if (shared_->on_read) shared_->on_read(reads_++);
    return {ReadStatus::Timeout, 0, {}};
  }

 private:
  std::shared_ptr<Shared> shared_;
  int reads_ = 0;
};

}  // namespace ondalink::test_support
