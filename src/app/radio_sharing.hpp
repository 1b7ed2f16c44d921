#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/shared_radio.hpp"
#include "net/server/line_server.hpp"
#include "net/server/protocol_log.hpp"

namespace ondalink {

inline constexpr std::string_view kDefaultSharingAddress = "127.0.0.1:4532";

// Other station programs reaching the radio through this one, in the protocol
// of Hamlib's rigctld ("Hamlib NET rigctl"): one server listening on an address,
// one protocol session per client, all of them working on the shared radio.
class RadioSharing {
 public:
  // `clients_changed` is called on the server's thread when a client comes or goes.
  // With a `log`, every line of every client and its answer also go there.
  RadioSharing(std::string_view address, std::shared_ptr<SharedRadio> radio, std::function<void()> clients_changed,
               std::shared_ptr<net::ProtocolLog> log = nullptr);

  net::ServerStatus status() const { return server_.status(); }

 private:
  std::shared_ptr<SharedRadio> radio_;
  net::LineServer server_;
};

// "Actif sur 127.0.0.1:4532 — 2 clients", or why nothing listens.
std::string sharing_status_text(const net::ServerStatus& status);

// Whether hosts other than this one can reach the address (and so key the transmitter).
bool reaches_network(std::string_view address);

}  // namespace ondalink
