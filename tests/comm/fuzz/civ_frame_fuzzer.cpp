// libFuzzer target: any byte stream, cut into chunks of any size, goes through
// frame extraction and decoding without crashing, and the buffer stays bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "comm/civ_codec.hpp"
#include "comm/frame_assembler.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace ondalink;
  civ::FrameAssembler assembler;
  bool remembered_data = false;
  std::size_t offset = 0;
  while (offset < size) {
    // The first byte of each chunk says how long the chunk is, like reads of varying size.
    const std::size_t chunk = std::min<std::size_t>(size - offset, 1 + data[offset] % 64);
    assembler.append({data + offset, chunk});
    offset += chunk;
    while (auto frame = assembler.next_frame()) {
      if (frame->size() < 2 || frame->front() != civ::kPreamble || frame->back() != civ::kEndOfMessage) std::abort();
      if (auto event = civ::parse_frame(*frame, remembered_data)) {
        if (const auto* mode = std::get_if<evt::ModeFilter>(&*event)) remembered_data = mode->data;
      }
    }
    if (assembler.buffered() > civ::FrameAssembler::kMaxPending + 64 + 1) std::abort();
  }
  return 0;
}
