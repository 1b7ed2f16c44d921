#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/repaint_handle.hpp"
#include "comm/open_link.hpp"
#include "comm/radio_link.hpp"

namespace ondalink {

struct OpenedRadioLink {
  std::unique_ptr<RadioLink> link;  // null when the port could not be opened
  std::string error;                // "Erreur d'ouverture: {error}" then
};

// The radio on a serial port: a link worker on its own thread owns the port.
OpenedRadioLink open_serial_link(const std::string& port_name, std::uint32_t baud_rate, RepaintHandle repaint,
                                 const PortOpener& open_port, LinkTiming timing,
                                 std::shared_ptr<TransmitState> transmit);

}  // namespace ondalink
