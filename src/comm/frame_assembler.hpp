#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ondalink::civ {

// Cuts whole CI-V frames (FE FE … FD) out of the received byte stream, whatever
// the size of the chunks the port delivers.
class FrameAssembler {
 public:
  // A frame start whose end has not come once this many bytes are buffered is given up.
  static constexpr std::size_t kMaxPending = 1024;

  void append(std::span<const std::uint8_t> bytes);

  // The next complete frame, with the bytes before it discarded; nothing when
  // more bytes are needed.
  std::optional<std::vector<std::uint8_t>> next_frame();

  std::size_t buffered() const { return buffer_.size(); }

 private:
  std::vector<std::uint8_t> buffer_;
};

}  // namespace ondalink::civ
