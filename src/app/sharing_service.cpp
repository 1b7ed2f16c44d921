/*
 * Starts and stops the server around one radio record that outlives it, so the next server finds
 * the same state and waiting requests. Without a server, the status is a fixed text and the port
 * 0.
 */
#include "app/sharing_service.hpp"

#include <utility>

namespace ondalink {

SharingService::SharingService(std::function<void()> client_asked, std::function<void()> clients_changed,
                               std::shared_ptr<net::ProtocolLog> log)
    : clients_changed_(std::move(clients_changed)),
      log_(std::move(log)),
      radio_(std::make_shared<SharedRadio>(std::move(client_asked))) {}

void SharingService::listen(bool enabled, const std::string& address) {
  // The old server lets go of its address first: the new one may want the same.
  server_.reset();
  if (!enabled) return;
  server_ = std::make_unique<RadioSharing>(address, radio_, clients_changed_, log_);
}

std::string SharingService::status() const {
  if (!server_) return "Partage désactivé";
  return sharing_status_text(server_->status());
}

bool SharingService::status_changed() {
  std::string now = status();
  // The remembered text starts empty, so a first call without a server already reports a change.
  if (now == shown_status_) return false;
  shown_status_ = std::move(now);
  return true;
}

std::uint16_t SharingService::port() const {
  if (!server_) return 0;
  const auto status = server_->status();
  return status.listening ? status.port : 0;
}

std::string typed_sharing_address(const std::string& typed) {
  const auto first = typed.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string(kDefaultSharingAddress);
  const auto last = typed.find_last_not_of(" \t");
  // For a tab, "ab" and a space, first is 1 and last is 2, which gives a length of 2.
  return typed.substr(first, last - first + 1);
}

}  // namespace ondalink
