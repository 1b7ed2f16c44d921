// display_text(): what the 16-bit font atlas can show of a UTF-8 string.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "gui/app/view/font_symbols.hpp"
#include "gui/app/view/fonts.hpp"

namespace ondalink::ui {
namespace {

constexpr std::string_view kVariationSelector16 = "\xEF\xB8\x8F";   // U+FE0F
constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";  // U+FFFD

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Nothing to change unless there is a four-byte lead (or stray byte ≥ 0xF0) or a U+FE0F.
bool shows_as_is(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0xF0) return false;
    if (byte == 0xEF && utf8.substr(i, 3) == kVariationSelector16) return false;
  }
  return true;
}

// The code point of the four-byte sequence at utf8[i], or 0 when there is none:
// truncated, overlong, beyond U+10FFFF, or not a four-byte lead at all.
char32_t astral_code_point_at(std::string_view utf8, std::size_t i) {
  if (utf8.size() - i < 4) return 0;
  const auto lead = static_cast<unsigned char>(utf8[i]);
  if (lead < 0xF0 || lead > 0xF4) return 0;
  char32_t code_point = lead & 0x07;
  for (std::size_t k = 1; k < 4; ++k) {
    const auto byte = static_cast<unsigned char>(utf8[i + k]);
    if (!is_continuation(byte)) return 0;
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return code_point >= 0x10000 && code_point <= 0x10FFFF ? code_point : 0;
}

// Stand-ins live in the BMP, so three bytes always do.
void append_bmp_utf8(std::string& out, char32_t code_point) {
  out += static_cast<char>(0xE0 | (code_point >> 12));
  out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code_point & 0x3F));
}

}  // namespace

std::string display_text(std::string_view utf8) {
  if (shows_as_is(utf8)) return std::string(utf8);

  std::string shown;
  shown.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == 0xEF && utf8.substr(i, 3) == kVariationSelector16) {
      i += 3;
    } else if (byte >= 0xF0) {
      const char32_t code_point = astral_code_point_at(utf8, i);
      const std::optional<std::size_t> astral = astral_index_of(code_point);
      if (astral) {
        append_bmp_utf8(shown, stand_in_for(*astral));
      } else {
        shown += kReplacementCharacter;
      }
      // A broken sequence loses only its lead byte; ImGui copes with the stray rest.
      i += code_point != 0 ? 4 : 1;
    } else {
      shown += utf8[i++];
    }
  }
  return shown;
}

}  // namespace ondalink::ui
