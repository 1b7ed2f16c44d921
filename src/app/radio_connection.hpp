#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/clock.hpp"
#include "app/repaint_scheduler.hpp"
#include "comm/port_list.hpp"
#include "comm/serial_link.hpp"

namespace ondalink {

// The port and speed of the link open now. The settings may name others meanwhile
// (a settings import): those are for the next connection.
struct LinkInUse {
  std::string port_name;
  std::uint32_t baud_rate = 0;
};

// The radio's link for its whole life: opened on a port, ended, and, after a
// loss, the same radio looked for again. What goes over the link, and what the
// window shows of it, is the caller's.
class RadioConnection {
 public:
  RadioConnection(PortOpener open_port, LinkTiming timing, std::shared_ptr<RepaintScheduler> repaint,
                  std::shared_ptr<TransmitState> transmit);
  RadioConnection(const RadioConnection&) = delete;
  RadioConnection& operator=(const RadioConnection&) = delete;

  // Opens the port at the speed as the current link, stopping any other first.
  // `usb_serial`: the adapter's serial number when it is one, to find it again.
  // The reason when it failed.
  std::optional<std::string> open(const std::string& port_name, std::uint32_t baud_rate, std::string usb_serial);
  // Makes `link`, already open, the current one: for a link whose far end the caller drives.
  void take(std::unique_ptr<RadioLink> link) { link_ = std::move(link); }
  // Ends the current link after what was sent to it (Disconnect, then the stop);
  // it is kept until it has let go of the radio.
  void close();

  RadioLink* link() const { return link_.get(); }
  const std::optional<LinkInUse>& in_use() const { return in_use_; }
  // The link found the radio at another speed.
  void speed_found(std::uint32_t baud_rate);

  // After a loss: `port_name` is tried again at `at`.
  void retry_at(std::string port_name, SteadyTime at);
  void stop_retrying() { retry_at_.reset(); }
  const std::optional<SteadyTime>& retry_time() const { return retry_at_; }
  const std::string& retry_port() const { return retry_port_; }
  // Whether the next try must look at the system's ports: the lost link was a USB adapter's.
  bool retry_needs_ports() const { return !usb_serial_.empty(); }
  // The port to try among `ports`: plugged in again, a USB adapter may come back
  // under another name, and the old name may go to another device (then none).
  std::string retry_candidate(const std::vector<SerialPortInfo>& ports) const;

 private:
  PortOpener open_port_;
  LinkTiming timing_;
  std::shared_ptr<RepaintScheduler> repaint_;
  std::shared_ptr<TransmitState> transmit_;
  // A link stops itself when it goes, and waits until it has let go of the radio.
  std::unique_ptr<RadioLink> link_;
  // Links told to stop, kept until they have let go of the radio: a closing unkey may still be on its way.
  std::vector<std::unique_ptr<RadioLink>> stopped_;
  std::optional<LinkInUse> in_use_;
  std::string usb_serial_;  // of the port connected to, when it is a USB device
  std::optional<SteadyTime> retry_at_;
  std::string retry_port_;
};

}  // namespace ondalink
