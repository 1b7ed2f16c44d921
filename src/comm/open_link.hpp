#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "comm/link_worker.hpp"
#include "comm/serial_port.hpp"

namespace ondalink {

using PortOpener = std::function<OpenedPort(const std::string& name, std::uint32_t baud_rate)>;

struct OpenedLink {
  std::unique_ptr<LinkThread> worker;  // null when the port could not be opened
  std::string error;                   // "Erreur d'ouverture: {error}" then
};

// Opens the port and starts a link worker on it with the given channel ends.
// On failure the ends are dropped and the reason is returned.
OpenedLink open_link(const std::string& port_name, std::uint32_t baud_rate, Sender<RadioEvent> events,
                     Receiver<RadioCommand> commands, RepaintHandle repaint, StopFlag stop,
                     const PortOpener& open_port = open_serial_port, LinkTiming timing = {},
                     std::shared_ptr<TransmitState> transmit = nullptr);

}  // namespace ondalink
