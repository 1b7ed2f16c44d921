/*
 * Sets active_vfo first, because the accessors that refill the displayed fields depend on it.
 */
#include "app/radio_state.hpp"

namespace ondalink {

void RadioState::show_vfo(std::uint8_t vfo) {
  active_vfo = vfo == 0 ? 0 : 1;
  frequency = active_frequency();
  mode = active_mode();
  filter = active_filter();
  is_data_mode = active_is_data_mode();
}

}  // namespace ondalink
