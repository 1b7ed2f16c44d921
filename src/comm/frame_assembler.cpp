#include "comm/frame_assembler.hpp"

#include <algorithm>

#include "comm/civ_codec.hpp"

namespace ondalink::civ {

void FrameAssembler::append(std::span<const std::uint8_t> bytes) {
  buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
}

std::optional<std::vector<std::uint8_t>> FrameAssembler::next_frame() {
  const std::uint8_t preamble[] = {kPreamble, kPreamble};
  for (;;) {
    if (buffer_.size() < 2) return std::nullopt;

    const auto start = std::search(buffer_.begin(), buffer_.end(), std::begin(preamble), std::end(preamble));
    if (start == buffer_.end()) {
      // Noise or a wrong line speed: only the last byte can still begin a preamble.
      buffer_.erase(buffer_.begin(), buffer_.end() - 1);
      return std::nullopt;
    }

    const auto end = std::find(start, buffer_.end(), kEndOfMessage);
    if (end != buffer_.end()) {
      std::vector<std::uint8_t> frame(start, end + 1);
      buffer_.erase(buffer_.begin(), end + 1);
      return frame;
    }

    if (buffer_.size() <= kMaxPending) return std::nullopt;
    // The frame begun at `start` is given up. No FD follows any later start
    // either, so only the latest one can still complete: look again from there,
    // which keeps the buffer bounded however the line misbehaves.
    const auto latest =
        std::find_end(start + 1, buffer_.end(), std::begin(preamble), std::end(preamble));
    buffer_.erase(buffer_.begin(), latest == buffer_.end() ? start + 1 : latest);
  }
}

}  // namespace ondalink::civ
