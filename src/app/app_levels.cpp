// The gains window's faders and switches: one action for every level, one for every switch.
#include "app/app.hpp"

namespace ondalink {

std::uint8_t App::level(Level which) const { return radio_.level(which); }

void App::set_level(Level which, std::uint8_t value) {
  if (value == level(which)) return;
  stamp_local_change();
  radio_.level(which) = value;
  send(cmd::SetLevel{which, value});
}

void App::set_switch(Switch which, bool on) {
  if (on == radio_.is_on(which)) return;
  stamp_local_change();
  radio_.is_on(which) = on;
  send(cmd::SetSwitch{which, on});
}

}  // namespace ondalink
