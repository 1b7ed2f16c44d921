#pragma once

#include <cstdint>
#include <string>

namespace ondalink::rigctl {

// The IC-7300's receive range, as announced in the dump and enforced on set_freq.
inline constexpr std::uint64_t kLowestFrequencyHz = 30'000;
inline constexpr std::uint64_t kHighestFrequencyHz = 74'800'000;

// The answer to \dump_state in the default form, up to and including "done\n": what Hamlib's
// NET rigctl client (protocol version 1) reads when it opens: model, ranges, steps, filters,
// preamp and attenuator lists, level and function masks, then key=value settings.
std::string dump_state_text();

}  // namespace ondalink::rigctl
