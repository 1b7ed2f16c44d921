#pragma once

#include <algorithm>
#include <functional>
#include <mutex>
#include <vector>

#include "comm/serial_port.hpp"

namespace ondalink::test_support {

// A serial port whose writes are kept and whose reads return the bytes a hook
// has put in `incoming`; hooks let a test act at a chosen point of the worker's
// cycle, so the order of events does not depend on thread timing.
class ScriptedPort final : public SerialPort {
 public:
  using Frame = std::vector<std::uint8_t>;

  struct Shared {
    std::mutex mutex;
    std::vector<Frame> written;
    Frame incoming;  // for the worker's thread only: nothing wakes a read for it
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

  bool set_speed(std::uint32_t) override { return true; }

  ReadResult read_available(std::span<std::uint8_t> buffer) override {
    if (shared_->on_read) shared_->on_read(reads_++);
    if (shared_->incoming.empty()) return {ReadStatus::Empty, 0, {}};
    const std::size_t count = std::min(buffer.size(), shared_->incoming.size());
    std::copy_n(shared_->incoming.begin(), count, buffer.begin());
    shared_->incoming.erase(shared_->incoming.begin(), shared_->incoming.begin() + static_cast<std::ptrdiff_t>(count));
    return {ReadStatus::Data, count, {}};
  }

 private:
  std::shared_ptr<Shared> shared_;
  int reads_ = 0;
};

}  // namespace ondalink::test_support
