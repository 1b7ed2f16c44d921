/*
 * Opens the port through the opener it is given, then moves the port and the channel ends into a
 * new LinkThread, and returns either that worker or a French error text.
 */
#include "comm/open_link.hpp"

#include <string>
#include <system_error>

namespace ondalink {

OpenedLink open_link(const std::string& port_name, std::uint32_t baud_rate, Sender<RadioEvent> events,
                     Receiver<RadioCommand> commands, RepaintHandle repaint, StopFlag stop,
                     const PortOpener& open_port, LinkTiming timing, std::shared_ptr<TransmitState> transmit) {
  OpenedPort opened = open_port(port_name, baud_rate);
  if (!opened.port) return {nullptr, "Erreur d'ouverture: " + opened.error};
  LinkEndpoints endpoints{std::move(opened.port), std::move(commands), std::move(events), std::move(repaint),
                          std::move(stop), baud_rate, std::move(transmit)};
  // std::thread throws std::system_error when the system cannot start a thread; that becomes an
  // error text here, while other exceptions go on to the caller.
  try {
    return {std::make_unique<LinkThread>(std::move(endpoints), timing), {}};
  } catch (const std::system_error& e) {
    return {nullptr, "Erreur : impossible de démarrer la liaison (" + std::string(e.what()) + ")"};
  }
}

}  // namespace ondalink
