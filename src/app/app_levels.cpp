// The faders of the gains window: one action for every level.
#include "app/app.hpp"

namespace ondalink {

std::uint8_t App::level(Level which) const { return radio.level(which); }

void App::set_level(Level which, std::uint8_t value) {
  if (value == level(which)) return;
  stamp_local_change();
  radio.level(which) = value;
  send(cmd::SetLevel{which, value});
}

}  // namespace ondalink
