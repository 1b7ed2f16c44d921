/*
 * Draws three to eight random bytes, redrawing a byte while it equals the CI-V preamble or end
 * marker.
 */
#include "line_noise.hpp"

#include "comm/civ_codec.hpp"

namespace ondalink::sim {

std::vector<std::uint8_t> LineNoise::burst() {
  std::vector<std::uint8_t> bytes(3 + random_() % 6);
  for (auto& b : bytes) {
    do {
      b = static_cast<std::uint8_t>(random_());
    } while (b == civ::kPreamble || b == civ::kEndOfMessage);
  }
  return bytes;
}

}  // namespace ondalink::sim
