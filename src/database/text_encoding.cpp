/*
 * Brings text of uncertain encoding to UTF-8 and trims Unicode white space from it. Input that is
 * well-formed UTF-8 passes through unchanged; otherwise the whole text is converted from
 * Windows-1252. Validation uses a fast scan of its own, while trimming decodes single code points
 * at either end and stops at malformed bytes.
 */
#include "database/text_encoding.hpp"

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <optional>

namespace ondalink::db {

namespace {

struct CodePoint {
  char32_t value;
  std::size_t length;  // in bytes
};

// Plain char may be signed, in which case bytes from 0x80 up would compare as negative.
std::uint8_t byte_at(std::string_view text, std::size_t i) { return static_cast<std::uint8_t>(text[i]); }

struct LeadByte {
  std::size_t length;
  char32_t bits;     // the value bits the lead byte carries
  char32_t minimum;  // smaller values of this length are overlong
};

// Continuation bytes, 0xC0 and 0xC1 (which could only start overlong forms) and 0xF5 upwards
// cannot begin a sequence.
std::optional<LeadByte> lead_byte(std::uint8_t byte) {
  if (byte >= 0xC2 && byte <= 0xDF) return LeadByte{2, byte & 0x1Fu, 0x80};
  if (byte >= 0xE0 && byte <= 0xEF) return LeadByte{3, byte & 0x0Fu, 0x800};
  if (byte >= 0xF0 && byte <= 0xF4) return LeadByte{4, byte & 0x07u, 0x10000};
  return std::nullopt;
}

// The code point starting at `i`, if a well-formed UTF-8 sequence starts there.
std::optional<CodePoint> decode_at(std::string_view text, std::size_t i) {
  const std::uint8_t first = byte_at(text, i);
  if (first < 0x80) return CodePoint{first, 1};
  const auto lead = lead_byte(first);
  // The length is checked before the loop below reads the continuation bytes. Callers guarantee
  // that `i` itself is inside the text.
  if (!lead || text.size() - i < lead->length) return std::nullopt;
  char32_t value = lead->bits;
  for (std::size_t k = 1; k < lead->length; ++k) {
    const std::uint8_t next = byte_at(text, i + k);
    if ((next & 0xC0u) != 0x80u) return std::nullopt;
    // Each continuation byte adds six bits: for C3 A9 the lead gives 3, and 3 * 64 + 41 = 233,
    // U+00E9.
    value = (value << 6) | (next & 0x3Fu);
  }
  if (value < lead->minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return CodePoint{value, lead->length};
}

// Writes at most three bytes, so the value must not exceed U+FFFF; the Windows-1252 characters all
// lie below that.
void append_utf8(std::string& out, char32_t value) {
  if (value < 0x80) {
    out.push_back(static_cast<char>(value));
  } else if (value < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (value >> 6)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xE0 | (value >> 12)));
    out.push_back(static_cast<char>(0x80 | ((value >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (value & 0x3F)));
  }
}

// Windows-1252 from 0x80 to 0x9F; above that the byte is the code point (Latin-1).
constexpr std::array<char16_t, 32> kWindows1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  //
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  const auto* next = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = next + bytes.size();
  while (next < end) {
    // Runs of ASCII are most of any schedule: check them eight bytes at a time.
    if (end - next >= 8) {
      std::uint64_t eight;
      // memcpy avoids the alignment and aliasing trouble of reading through a cast pointer.
      std::memcpy(&eight, next, 8);
      // Tests the top bit of all eight bytes at once, so byte order plays no part. If one is set,
      // the code below advances by a single character and the loop tries again.
      if ((eight & 0x8080808080808080u) == 0) {
        next += 8;
        continue;
      }
    }
    const unsigned char lead = *next;
    if (lead < 0x80) {
      ++next;
      continue;
    }
    // The well-formed sequences of the Unicode standard (table 3-7): the lead byte
    // sets the length and the range of the second byte, which rules out overlong
    // forms, surrogates and values above U+10FFFF.
    std::ptrdiff_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      // E0 followed by less than A0 would be overlong; ED followed by more than 9F would be a
      // surrogate.
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The length test comes first so that next[1] is not read past the end.
    if (end - next < length || next[1] < low || next[1] > high) return false;
    for (std::ptrdiff_t k = 2; k < length; ++k) {
      if ((next[k] & 0xC0u) != 0x80u) return false;
    }
    next += length;
  }
  return true;
}

std::string windows1252_to_utf8(std::string_view bytes) {
  struct Encoded {
    std::size_t length = 0;
    char bytes[3] = {};
  };
  // Built on the first call and reused. Every byte value has an entry, so the conversion cannot
  // fail.
  static const auto table = [] {
    std::array<Encoded, 256> encoded;
    for (std::size_t byte = 0; byte < encoded.size(); ++byte) {
      std::string utf8;
      // Byte 0x80 takes entry 0, U+20AC, and becomes E2 82 AC; byte 0xE9 is its own code point and
      // becomes C3 A9.
      append_utf8(utf8, byte < 0x80 || byte >= 0xA0 ? static_cast<char32_t>(byte) : kWindows1252High[byte - 0x80]);
      encoded[byte].length = utf8.size();
      std::copy(utf8.begin(), utf8.end(), encoded[byte].bytes);
    }
    return encoded;
  }();
  // A first pass adds up the exact output size, so the string is allocated once and filled in
  // place.
  std::size_t size = 0;
  for (const char c : bytes) size += table[static_cast<unsigned char>(c)].length;
  std::string out(size, '\0');
  char* next = out.data();
  for (const char c : bytes) {
    const Encoded& utf8 = table[static_cast<unsigned char>(c)];
    next[0] = utf8.bytes[0];
    // Written only when in use, since the output has no spare room after its last character.
    if (utf8.length > 1) next[1] = utf8.bytes[1];
    if (utf8.length > 2) next[2] = utf8.bytes[2];
    next += utf8.length;
  }
  return out;
}

// The choice covers the whole text: one malformed sequence makes every byte read as Windows-1252,
// including those that were valid UTF-8.
std::string decode_schedule_text(std::string bytes) {
  if (is_valid_utf8(bytes)) return bytes;
  return windows1252_to_utf8(bytes);
}

// Returns a view into the caller's bytes, valid only as long as they are. Text made up of white
// space alone gives an empty view.
std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const auto first = decode_at(text, 0);
    if (!first || !is_white_space(first->value)) break;
    text.remove_prefix(first->length);
  }
  while (!text.empty()) {
    // Step back over continuation bytes to the start of the last code point.
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 && (byte_at(text, start) & 0xC0u) == 0x80u) --start;
    // For 61 C2 A0 the step back goes from index 2 to 1, where a no-break space of two bytes
    // decodes and is removed.
    const auto last = decode_at(text, start);
    // The sequence must end exactly at the end of the text. For a space followed by a stray 0x80,
    // the space decodes but leaves a byte over, so trimming stops.
    if (!last || start + last->length != text.size() || !is_white_space(last->value)) break;
    text.remove_suffix(last->length);
  }
  return text;
}

}  // namespace ondalink::db
