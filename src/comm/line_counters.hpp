#pragma once

#include <atomic>
#include <cstdint>

namespace ondalink {

// Frames seen on the line that carry no value: counted for diagnosis, never shown as values.
struct LineCounters {
  std::atomic<std::uint64_t> echoes{0};       // our own frames coming back ("CI-V USB Echo Back")
  std::atomic<std::uint64_t> foreign{0};      // between other stations of the bus
  std::atomic<std::uint64_t> collisions{0};   // the radio's jam code (FC)
  std::atomic<std::uint64_t> refusals{0};     // NAK (FA): the radio refused a command
  std::atomic<std::uint64_t> unkeys_repeated{0};  // the radio still transmitted after an unkey
  std::atomic<std::uint64_t> commands_repeated{0};     // written again: no answer, or a refusal
  std::atomic<std::uint64_t> commands_unconfirmed{0};  // given up on after the last attempt
};

}  // namespace ondalink
