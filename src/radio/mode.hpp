#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondalink {

// The values are the CI-V mode codes, so a Mode goes to and from the radio untranslated.
enum class Mode : std::uint8_t {
  Lsb = 0x00,
  Usb = 0x01,
  Am = 0x02,
  Cw = 0x03,
  Fm = 0x05,
};

// "LSB", "USB", "AM", "CW" or "FM".
std::string_view mode_text(Mode mode);

// The Mode written exactly as mode_text() writes it; nothing for any other text.
std::optional<Mode> parse_mode_text(std::string_view text);

// The Mode whose CI-V code is `code`; 0x04 (RTTY) and codes above 0x05 are not modes of ours.
std::optional<Mode> mode_from_code(std::uint8_t code);

}  // namespace ondalink
