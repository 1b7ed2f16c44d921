/*
 * Serves the shared radio to other programs by giving each client its own rigctl session, wrapped
 * so that its lines can be logged. The sessions all work on the one SharedRadio, and
 * clients_changed runs both when a session is made and when it ends. The two free functions turn a
 * server's status and its address into what the user needs to know.
 */
#include "app/radio_sharing.hpp"

#include <utility>

#include "net/rigctl/rigctl_session.hpp"
#include "net/server/logged_session.hpp"
#include "net/server/listen_address.hpp"

namespace ondalink {

namespace {

class ClientSession final : public net::LineSession {
 public:
  ClientSession(SharedRadio& radio, std::function<void()> clients_changed)
      : session_(radio), clients_changed_(std::move(clients_changed)) {}

  std::string answer(std::string_view line) override { return session_.answer(line); }
  bool wants_close() const override { return session_.wants_close(); }
  void end() override {
    // Unkeys first, should this client have keyed the transmitter.
    session_.end();
    // Called last, once the session has done its own closing work; an empty function is allowed.
    if (clients_changed_) clients_changed_();
  }

 private:
  rigctl::RigctlSession session_;
  std::function<void()> clients_changed_;
};

}  // namespace

// radio_ is declared before server_, so it is set before the factory copies its raw pointer, and
// it is released only after the server has been destroyed. Swapping the two members would break
// both.
RadioSharing::RadioSharing(std::string_view address, std::shared_ptr<SharedRadio> radio,
                           std::function<void()> clients_changed, std::shared_ptr<net::ProtocolLog> log)
    : radio_(std::move(radio)),
      server_(address, net::logged_sessions(
                           [radio = radio_.get(), clients_changed]() -> std::unique_ptr<net::LineSession> {
                             if (clients_changed) clients_changed();
                             return std::make_unique<ClientSession>(*radio, clients_changed);
                           },
                           std::move(log))) {}

std::string sharing_status_text(const net::ServerStatus& status) {
  if (!status.listening) return status.error;
  std::string text = "Actif sur " + status.address + " — ";
  if (status.clients == 0) return text + "aucun client";
  if (status.clients == 1) return text + "1 client";
  return text + std::to_string(status.clients) + " clients";
}

bool reaches_network(std::string_view address) {
  const auto parsed = net::parse_listen_address(address);
  // An address that does not parse gives false, just as a loopback one does.
  return parsed && !parsed->loopback;
}

}  // namespace ondalink
