#include "band_noise.hpp"

#include <algorithm>

namespace ondalink::sim {

namespace {

// SplitMix64: a well-mixed value for each input, with no state to carry.
std::uint64_t mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Uniform in [low, high], drawn from the bits of `random` starting at `shift`.
unsigned draw(std::uint64_t random, unsigned shift, unsigned low, unsigned high) {
  return low + static_cast<unsigned>((random >> shift) % (high - low + 1));
}

constexpr std::uint64_t kOverSeconds = 4000;  // a station is heard, or not, over 4 s
constexpr std::uint64_t kSyllable = 200;      // and within that, speaks in bursts of 0.2 s

}  // namespace

std::uint8_t busy_band_s_meter(std::uint64_t elapsed_ms) {
  // Two draws averaged: readings gather around S7 rather than spread evenly.
  const std::uint64_t noise_bits = mix(elapsed_ms);
  const unsigned noise = (draw(noise_bits, 0, kSMeterS5, kSMeterS9) + draw(noise_bits, 32, kSMeterS5, kSMeterS9)) / 2;

  // A third of the 4-second spans carry a station between S9+5 and S9+30 dB.
  const std::uint64_t span_bits = mix(~(elapsed_ms / kOverSeconds));
  const bool station_on_air = span_bits % 3 == 0;
  const bool speaking = mix(elapsed_ms / kSyllable) % 5 < 3;
  if (!station_on_air || !speaking) return static_cast<std::uint8_t>(noise);
  const unsigned station = draw(span_bits, 8, 130, 180) + draw(noise_bits, 16, 0, 6);
  return static_cast<std::uint8_t>(std::min(255u, std::max(noise, station)));
}

}  // namespace ondalink::sim
