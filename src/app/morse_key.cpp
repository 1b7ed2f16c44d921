#include "app/morse_key.hpp"

#include <algorithm>

namespace ondalink {

void MorseKey::text_given(SteadyTime now, std::chrono::milliseconds duration, std::uint64_t request) {
  if (!holds(request)) until_.reset();
  request_ = request;
  // The keyer sends the texts one after the other.
  until_ = std::max(until_.value_or(now), now + kMorseKeySlack) + duration;
}

}  // namespace ondalink
