#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace ondalink {

// A USB serial device (ttyUSB*, ttyACM*) as this process sees it.
struct SerialDeviceAccess {
  std::string name;          // "/dev/ttyUSB0"
  std::string group;         // the group owning it, "dialout"
  bool group_may_use = false;  // the group may read and write it
  bool usable = false;         // this process may open it for reading and writing
};

// What decides whether the operator can open the radio's port.
struct SerialAccessFacts {
  bool privileged = false;  // root opens any device
  std::vector<SerialDeviceAccess> devices;
  // With no device plugged in: whether this process has the dialout group; none
  // when the system has no such group.
  std::optional<bool> has_dialout_group;
};

// The facts for the devices found in `device_directory`.
SerialAccessFacts probe_serial_access(const std::filesystem::path& device_directory = "/dev");

// The status line's warning when the serial devices are out of the operator's
// reach for want of their group, with the command that fixes it; empty otherwise.
// A device this process can open already, or whose group cannot use it either,
// gives no warning: group membership would not change anything.
std::string serial_permission_notice(const SerialAccessFacts& facts);

}  // namespace ondalink
