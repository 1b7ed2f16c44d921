#pragma once

#include <chrono>

namespace ondalink {

// Pacing of the link, as the IC-7300 wants it.
struct LinkTiming {
  std::chrono::milliseconds after_command{20};
  std::chrono::milliseconds meter_interval{40};
  std::chrono::milliseconds status_interval{80};
  std::chrono::milliseconds rotation_interval{150};
  // Frequency and mode, for radios that do not report front-panel changes.
  std::chrono::milliseconds tuning_interval{200};
  // No valid frame for this long: the radio is silent.
  std::chrono::milliseconds silence_after{2000};
  // How long each other speed is given to answer a transceiver-ID read.
  std::chrono::milliseconds speed_probe_wait{150};
};

}  // namespace ondalink
