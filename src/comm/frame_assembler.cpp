#include "comm/frame_assembler.hpp"

#include <algorithm>

#include "comm/civ_codec.hpp"

namespace ondalink::civ {

void FrameAssembler::append(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> FrameAssembler::next_frame() {
  if (buffer_.size() < 2) return std::nullopt;

  const std::uint8_t preamble[] = {kPreamble, kPreamble};
  const auto start = std::search(buffer_.begin(), buffer_.end(), std::begin(preamble), std::end(preamble));
  if (start == buffer_.end()) {
    // Noise or a wrong line speed: only the last byte can still begin a preamble.
    buffer_.erase(buffer_.begin(), buffer_.end() - 1);
    return std::nullopt;
  }

  const auto end = std::find(start, buffer_.end(), kEndOfMessage);
  if (end == buffer_.end()) {
    if (buffer_.size() > kMaxPending) buffer_.erase(buffer_.begin(), start + 1);
    return std::nullopt;
  }

  std::vector<std::uint8_t> frame(start, end + 1);
  buffer_.erase(buffer_.begin(), end + 1);
  return frame;
}

}  // namespace ondalink::civ
