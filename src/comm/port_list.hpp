#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ondalink {

struct SerialPortInfo {
  std::string name;         // what open_serial_port() takes, e.g. /dev/ttyUSB0 or COM3
  std::string description;  // the system's or the USB product's wording
  int usb_vendor = -1;      // -1 when the port is not on USB
  int usb_product = -1;
  std::string usb_serial;

  // The IC-7300's own USB bridge: a CP2102 whose serial number starts with "IC-7300".
  bool looks_like_ic7300() const;
  // One line for a hover text: description, USB ids and serial number.
  std::string details() const;
};

// The serial ports the system offers, in the order it gives them; nothing when
// the system could not be asked.
std::optional<std::vector<SerialPortInfo>> list_serial_ports();

// The port to offer when the operator has not chosen one: the IC-7300 if it is
// plugged in, else the first port, else "COM3".
std::string default_port_name(const std::vector<SerialPortInfo>& ports);

}  // namespace ondalink
