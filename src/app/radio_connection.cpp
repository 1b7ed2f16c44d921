/*
 * Keeps one current link beside a list of stopped ones, so that replacing or closing a link does
 * not have to wait for it. Both open and close move the old link to stopped_, and the next open
 * drops those that have finished.
 */
#include "app/radio_connection.hpp"

#include <utility>

namespace ondalink {

RadioConnection::RadioConnection(PortOpener open_port, LinkTiming timing, std::shared_ptr<RepaintScheduler> repaint,
                                 std::shared_ptr<TransmitState> transmit)
    : open_port_(std::move(open_port)),
      timing_(timing),
      repaint_(std::move(repaint)),
      transmit_(std::move(transmit)) {}

std::optional<std::string> RadioConnection::open(const std::string& port_name, std::uint32_t baud_rate,
                                                 std::string usb_serial) {
  std::erase_if(stopped_, [](const auto& link) { return link->finished(); });
  if (link_) {
    link_->stop();
    stopped_.push_back(std::move(link_));
  }
  OpenedRadioLink opened = open_serial_link(port_name, baud_rate, repaint_->handle(), open_port_, timing_, transmit_);
  // On failure link_ stays empty, since the former link was moved away above.
  if (!opened.link) return opened.error;
  link_ = std::move(opened.link);
  in_use_ = LinkInUse{port_name, baud_rate};
  usb_serial_ = std::move(usb_serial);
  return std::nullopt;
}

void RadioConnection::close() {
  if (link_) {
    link_->send(cmd::Disconnect{});
    link_->stop();
    stopped_.push_back(std::move(link_));
  }
  // usb_serial_ is kept, so retry_candidate can still recognise the adapter after a close.
  in_use_.reset();
}

void RadioConnection::speed_found(std::uint32_t baud_rate) {
  if (in_use_) in_use_->baud_rate = baud_rate;
}

void RadioConnection::retry_at(std::string port_name, SteadyTime at) {
  retry_port_ = std::move(port_name);
  retry_at_ = at;
}

std::string RadioConnection::retry_candidate(const std::vector<SerialPortInfo>& ports) const {
  if (usb_serial_.empty()) return retry_port_;
  // The serial number outranks the name. If COM3 was lost and the adapter is now COM5, the answer
  // is COM5. If the adapter is absent and another device holds COM3, the answer is empty; if no
  // port is called COM3, that name is still returned for another try.
  std::optional<std::string> ours;
  bool name_taken = false;
  for (const SerialPortInfo& port : ports) {
    if (port.usb_serial == usb_serial_) ours = port.name;
    if (port.name == retry_port_ && port.usb_serial != usb_serial_) name_taken = true;
  }
  if (ours) return *ours;
  return name_taken ? std::string() : retry_port_;
}

}  // namespace ondalink
