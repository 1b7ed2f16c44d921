// The faders of the gains window: one action for the nine levels.
#include <algorithm>
#include <cmath>

#include "app/app.hpp"

namespace ondalink {

int level_percent(std::uint8_t value) { return static_cast<int>(std::lround(value / 255.0 * 100.0)); }

std::uint8_t level_of_percent(int percent) {
  return static_cast<std::uint8_t>(std::lround(std::clamp(percent, 0, 100) * 255.0 / 100.0));
}

std::uint8_t App::level(Level which) const {
  const RadioState& r = radio;
  switch (which) {
    case Level::AfGain: return r.af_gain;
    case Level::RfGain: return r.rf_gain;
    case Level::Squelch: return r.squelch;
    case Level::MicGain: return r.mic_gain;
    case Level::CompLevel: return r.comp_level;
    case Level::MonitorLevel: return r.monitor_level;
    case Level::RfPower: return r.rf_power;
    case Level::UsbRxLevel: return r.usb_rx_level;
    case Level::UsbTxLevel: return r.usb_tx_level;
  }
  return 0;
}

void App::set_level(Level which, std::uint8_t value) {
  if (value == level(which)) return;
  RadioState& r = radio;
  stamp_local_change();
  switch (which) {
    case Level::AfGain: r.af_gain = value; send(cmd::SetAfGain{value}); break;
    case Level::RfGain: r.rf_gain = value; send(cmd::SetRfGain{value}); break;
    case Level::Squelch: r.squelch = value; send(cmd::SetSquelch{value}); break;
    case Level::MicGain: r.mic_gain = value; send(cmd::SetMicGain{value}); break;
    case Level::CompLevel: r.comp_level = value; send(cmd::SetCompLevel{value}); break;
    case Level::MonitorLevel: r.monitor_level = value; send(cmd::SetMonitorLevel{value}); break;
    case Level::RfPower: r.rf_power = value; send(cmd::SetRfPower{value}); break;
    case Level::UsbRxLevel: r.usb_rx_level = value; send(cmd::SetUsbRxLevel{value}); break;
    case Level::UsbTxLevel: r.usb_tx_level = value; send(cmd::SetUsbTxLevel{value}); break;
  }
}

}  // namespace ondalink
