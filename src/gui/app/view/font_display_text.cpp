// display_text(): what the 16-bit font atlas can show of a UTF-8 string.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>
#include <algorithm>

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

void append_utf8(std::string& out, char32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

// Stand-ins live in the BMP, so three bytes always do.
void append_bmp_utf8(std::string& out, char32_t code_point) {
  out += static_cast<char>(0xE0 | (code_point >> 12));
  out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
  out += static_cast<char>(0x80 | (code_point & 0x3F));
}

// The code point of the UTF-8 sequence at text[i] and its length; invalid bytes count as one.
std::pair<char32_t, std::size_t> code_point_at(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (length == 1 || text.size() - i < length) return {lead, 1};
  char32_t code_point = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!is_continuation(byte)) return {lead, 1};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, length};
}

}  // namespace

std::string edited_text(std::string_view shown, std::string_view original) {
  if (display_text(original) == shown) return std::string(original);

  // What display_text() left out of the original: the characters drawn as U+FFFD,
  // in order, and the characters followed by a variation selector.
  std::vector<std::string_view> replaced;
  std::vector<char32_t> with_selector;
  for (std::size_t i = 0; i < original.size();) {
    const auto [code_point, length] = code_point_at(original, i);
    if (code_point >= 0x10000 && !astral_index_of(code_point)) replaced.push_back(original.substr(i, length));
    if (original.substr(i + length, 3) == kVariationSelector16) with_selector.push_back(code_point);
    i += length;
  }

  std::string stored;
  stored.reserve(shown.size() + 8);
  std::size_t next_replaced = 0;
  for (std::size_t i = 0; i < shown.size();) {
    const auto [code_point, length] = code_point_at(shown, i);
    const std::string_view bytes = shown.substr(i, length);
    i += length;
    if (code_point >= kFirstStandIn && code_point < stand_in_for(kAstralSymbolCount)) {
      append_utf8(stored, kAstralSymbols[code_point - kFirstStandIn]);
    } else if (bytes == kReplacementCharacter && next_replaced < replaced.size()) {
      stored += replaced[next_replaced++];
    } else {
      stored += bytes;
    }
    if (std::find(with_selector.begin(), with_selector.end(), code_point) != with_selector.end()) {
      stored += kVariationSelector16;
    }
  }
  return stored;
}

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
