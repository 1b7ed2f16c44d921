/*
 * Converts a Mode to its text and back, and a CI-V code to a Mode; parsing compares against
 * mode_text() itself, so the two directions cannot drift apart.
 */
#include "radio/mode.hpp"

namespace ondalink {

std::string_view mode_text(Mode mode) {
  switch (mode) {
    case Mode::Lsb: return "LSB";
    case Mode::Usb: return "USB";
    case Mode::Am: return "AM";
    case Mode::Cw: return "CW";
    case Mode::Fm: return "FM";
  }
  // Reached only when a Mode holds a value that is none of the enumerators.
  return "USB";
}

std::optional<Mode> parse_mode_text(std::string_view text) {
  for (const Mode mode : {Mode::Lsb, Mode::Usb, Mode::Am, Mode::Cw, Mode::Fm}) {
    if (text == mode_text(mode)) return mode;
  }
  return std::nullopt;
}

std::optional<Mode> mode_from_code(std::uint8_t code) {
  switch (code) {
    case 0x00: return Mode::Lsb;
    case 0x01: return Mode::Usb;
    case 0x02: return Mode::Am;
    case 0x03: return Mode::Cw;
    case 0x05: return Mode::Fm;
    default: return std::nullopt;
  }
}

}  // namespace ondalink
