#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace ondalink::sim {

// What reaches the controller when it listens at another speed than the radio
// sends: a few bytes of nothing in particular for each frame. No byte is FE or FD,
// so the noise can neither begin a frame nor end one the controller has pending.
class LineNoise {
 public:
  std::vector<std::uint8_t> burst();

 private:
  std::minstd_rand random_{7300};
};

}  // namespace ondalink::sim
