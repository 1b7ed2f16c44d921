#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/radio_sharing.hpp"
#include "app/shared_radio.hpp"

namespace ondalink {

// Sharing the radio with other station programs: the record their clients work
// on, the server listening where the settings say, the address as being typed in
// the window, and the status line shown there.
class SharingService {
 public:
  // Both are called from the server's thread: `client_asked` when a client asks
  // for a change (an unkey among them), `clients_changed` when one comes or goes.
  // With a `log`, the clients' lines and their answers also go there.
  SharingService(std::function<void()> client_asked, std::function<void()> clients_changed,
                 std::shared_ptr<net::ProtocolLog> log = nullptr);
  SharingService(const SharingService&) = delete;
  SharingService& operator=(const SharingService&) = delete;

  // Listens at `address` (again, if it listened already), or stops when not `enabled`.
  void listen(bool enabled, const std::string& address);
  // The clients go; the record stays for the next listen().
  void stop() { server_.reset(); }
  bool listening() const { return server_ != nullptr; }

  SharedRadio& radio() { return *radio_; }

  // The live status line: where it listens and for how many clients, or why not.
  std::string status() const;
  // True once each time the status line changed since it was last asked.
  bool status_changed();
  // The port actually listened on (the system's pick for port 0); 0 when not listening.
  std::uint16_t port() const;

  // The address field, as being typed.
  const std::string& address_text() const { return address_text_; }
  void type_address(std::string text) { address_text_ = std::move(text); }

 private:
  std::function<void()> clients_changed_;
  std::shared_ptr<net::ProtocolLog> log_;
  std::shared_ptr<SharedRadio> radio_;
  std::unique_ptr<RadioSharing> server_;
  std::string address_text_;
  std::string shown_status_;
};

// An address as typed: the spaces around a pasted one dropped, the default for none.
std::string typed_sharing_address(const std::string& typed);

}  // namespace ondalink
