// display_text(): what the 16-bit font atlas can show of a UTF-8 string.
#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "gui/fonts/fonts.hpp"
#include "gui/fonts/symbols.hpp"

namespace ondalink::ui {
namespace {

constexpr std::string_view kVariationSelector16 = "\xEF\xB8\x8F";  // U+FE0F
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";          // U+FFFD

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// A C1 control (U+0080–U+009F): in UTF-8, 0xC2 then 0x80–0x9F.
bool is_c1_control_at(std::string_view utf8, std::size_t i) {
  return static_cast<unsigned char>(utf8[i]) == 0xC2 && i + 1 < utf8.size() &&
         static_cast<unsigned char>(utf8[i + 1]) >= 0x80 && static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
}

// Nothing to change unless there is a four-byte lead (or stray byte ≥ 0xF0), a
// U+FE0F or a C1 control.
bool shows_as_is(std::string_view utf8) {
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte >= 0xF0) return false;
    if (byte == 0xEF && utf8.substr(i, 3) == kVariationSelector16) return false;
    if (is_c1_control_at(utf8, i)) return false;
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

struct Sequence {
  char32_t code_point;  // the lead byte's value when the sequence is not valid UTF-8
  std::size_t length;
  bool valid;
};

// The UTF-8 sequence at text[i]; an invalid one counts as its lead byte alone.
Sequence sequence_at(std::string_view text, std::size_t i) {
  const auto lead = static_cast<unsigned char>(text[i]);
  const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  if (lead < 0x80) return {lead, 1, true};
  if (length == 1 || text.size() - i < length) return {lead, 1, false};
  char32_t code_point = lead & (0xFF >> (length + 1));
  for (std::size_t k = 1; k < length; ++k) {
    const auto byte = static_cast<unsigned char>(text[i + k]);
    if (!is_continuation(byte)) return {lead, 1, false};
    code_point = (code_point << 6) | (byte & 0x3F);
  }
  return {code_point, length, true};
}

// display_text(), and in `hidden`, for every U+FFFD of the result in order, what
// the original had there (U+FFFD itself included).
std::string shown_form(std::string_view utf8, std::vector<std::string_view>* hidden) {
  std::string shown;
  shown.reserve(utf8.size());
  const auto replace = [&](std::size_t i, std::size_t length) {
    shown += kReplacement;
    if (hidden) hidden->push_back(utf8.substr(i, length));
  };
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    if (byte == 0xEF && utf8.substr(i, 3) == kVariationSelector16) {
      i += 3;
    } else if (byte >= 0xF0) {
      const char32_t code_point = astral_code_point_at(utf8, i);
      // A broken sequence loses only its lead byte; ImGui copes with the stray rest.
      const std::size_t length = code_point != 0 ? 4 : 1;
      const std::optional<std::size_t> astral = astral_index_of(code_point);
      if (astral) {
        append_utf8(shown, stand_in_for(*astral));
      } else {
        replace(i, length);
      }
      i += length;
    } else if (is_c1_control_at(utf8, i)) {
      replace(i, 2);
      i += 2;
    } else if (byte == 0xEF && utf8.substr(i, 3) == kReplacement) {
      replace(i, 3);
      i += 3;
    } else {
      shown += utf8[i++];
    }
  }
  return shown;
}

}  // namespace

std::string display_text(std::string_view utf8) {
  if (shows_as_is(utf8)) return std::string(utf8);
  return shown_form(utf8, nullptr);
}

std::string edited_text(std::string_view shown, std::string_view original) {
  std::vector<std::string_view> hidden;
  if (shown_form(original, &hidden) == shown) return std::string(original);

  // The characters a variation selector followed in the original.
  std::vector<char32_t> with_selector;
  for (std::size_t i = 0; i < original.size();) {
    const Sequence sequence = sequence_at(original, i);
    i += sequence.length;
    if (original.substr(i, 3) == kVariationSelector16) with_selector.push_back(sequence.code_point);
  }

  std::string stored;
  stored.reserve(shown.size() + 8);
  std::size_t next_hidden = 0;
  for (std::size_t i = 0; i < shown.size();) {
    const Sequence sequence = sequence_at(shown, i);
    const std::string_view bytes = shown.substr(i, sequence.length);
    i += sequence.length;
    char32_t code_point = sequence.code_point;
    if (sequence.valid && is_stand_in(code_point)) {
      code_point = kAstralSymbols[code_point - kFirstStandIn];
      append_utf8(stored, code_point);
    } else if (bytes == kReplacement && next_hidden < hidden.size()) {
      const std::string_view restored = hidden[next_hidden++];
      code_point = sequence_at(restored, 0).code_point;
      stored += restored;
    } else {
      stored += bytes;
    }
    if (std::find(with_selector.begin(), with_selector.end(), code_point) != with_selector.end()) {
      stored += kVariationSelector16;
    }
  }
  return stored;
}

}  // namespace ondalink::ui
