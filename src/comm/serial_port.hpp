#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace ondalink {

// An open serial line, used by one thread at a time. Kept small so that each
// platform's implementation sits beside the others behind open_serial_port().
class SerialPort {
 public:
  enum class ReadStatus { Data, Empty, Error };
  struct ReadResult {
    ReadStatus status;
    std::size_t count = 0;  // bytes read, for Data
    std::string error;      // the system's description, for Error
  };

  virtual ~SerialPort() = default;

  // Writes the whole buffer; false when the line refused it or stayed blocked past the time-out.
  virtual bool write_all(std::span<const std::uint8_t> bytes) = 0;

  // Takes what has arrived, without waiting. Nothing there is not an error; a
  // vanished device or a hung-up line is.
  virtual ReadResult read_available(std::span<std::uint8_t> buffer) = 0;

  // Changes the line's speed; false when the system refused it.
  virtual bool set_speed(std::uint32_t baud_rate) = 0;
};

struct OpenedPort {
  std::unique_ptr<SerialPort> port;  // null when the open failed
  std::string error;                 // the reason, when it failed
};

// Opens a port by name for exclusive use at `baud_rate`, 8 data bits, no parity,
// one stop bit, no flow control, with DTR and RTS lowered so that a station that
// keys the transmitter from either line is not keyed by opening the port.
OpenedPort open_serial_port(const std::string& name, std::uint32_t baud_rate);

}  // namespace ondalink
