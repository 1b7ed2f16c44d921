// libFuzzer target: any bytes as a downloaded schedule. The decoded text is valid UTF-8,
// the bytes themselves when they were already, else one character per byte; the fast
// UTF-8 check agrees with a plain one. Every row parsed views the text and holds trimmed
// fields without separators, in UTF-8 when the text is; CR LF line ends give the same rows
// as LF. A first field read as a number reads as strtod reads it.
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "database/eibi_import.hpp"
#include "database/fuzz/fuzz_require.hpp"
#include "database/number_text.hpp"
#include "database/text_encoding.hpp"

namespace {

using namespace ondalink;
using namespace ondalink::fuzz;

// Well-formed UTF-8 (Unicode table 3-7), one code point at a time.
bool plainly_utf8(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    char32_t value = lead;
    char32_t minimum = 0;
    if (lead >= 0x80) {
      if ((lead & 0xE0) == 0xC0) {
        length = 2, value = lead & 0x1F, minimum = 0x80;
      } else if ((lead & 0xF0) == 0xE0) {
        length = 3, value = lead & 0x0F, minimum = 0x800;
      } else if ((lead & 0xF8) == 0xF0) {
        length = 4, value = lead & 0x07, minimum = 0x10000;
      } else {
        return false;
      }
      if (text.size() - i < length) return false;
      for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return false;
        value = value << 6 | (next & 0x3F);
      }
      if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
    }
    i += length;
  }
  return true;
}

std::size_t code_points(std::string_view utf8) {
  std::size_t count = 0;
  for (const char c : utf8) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

bool views_into(std::string_view part, std::string_view whole) {
  if (part.empty()) return true;
  const std::less_equal<const char*> at_most;
  return at_most(whole.data(), part.data()) && at_most(part.data() + part.size(), whole.data() + whole.size());
}

void check_rows(std::string_view text, const std::vector<db::ScheduleRow>& rows, bool utf8) {
  for (const db::ScheduleRow& row : rows) {
    for (const std::string_view field :
         {row.station, row.time, row.language, row.target, row.days, row.start_date, row.stop_date}) {
      require(views_into(field, text), "a field views the text");
      require(field.find_first_of(";\n") == std::string_view::npos, "a field holds no separator");
      require(db::trim_white_space(field).size() == field.size(), "a field is trimmed");
      require(!utf8 || plainly_utf8(field), "a field of UTF-8 text is UTF-8");
    }
  }
}

bool same_fields(const db::ScheduleRow& a, const db::ScheduleRow& b) {
  return a.frequency == b.frequency && a.station == b.station && a.time == b.time && a.language == b.language &&
         a.target == b.target && a.days == b.days && a.start_date == b.start_date && a.stop_date == b.stop_date;
}

std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() * 2);
  for (const char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

// The first field of every line, as parse_decimal_number reads it and as strtod does.
void check_numbers(std::string_view text) {
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    const std::string_view field = db::trim_white_space(line.substr(0, line.find(';')));
    const auto value = db::parse_decimal_number(field);
    if (!value || std::isnan(*value)) continue;
    const std::string terminated(field);
    const double reference = std::strtod(terminated.c_str(), nullptr);
    // strtod keeps the subnormal values that parse_decimal_number reads as zero.
    const bool subnormal = std::fabs(reference) < DBL_MIN && *value == 0.0;
    require(*value == reference || subnormal, "a number reads as strtod reads it");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  const bool utf8 = db::is_valid_utf8(bytes);
  require(utf8 == plainly_utf8(bytes), "the fast UTF-8 check agrees with the plain one");

  const std::string text = db::decode_schedule_text(bytes);
  require(plainly_utf8(text), "the decoded text is UTF-8");
  require(utf8 ? text == bytes : code_points(text) == bytes.size(),
          "UTF-8 is kept as it is, anything else is one character per byte");

  const std::string_view trimmed = db::trim_white_space(text);
  require(views_into(trimmed, text) && plainly_utf8(trimmed), "trimming keeps a part of the text");
  require(db::trim_white_space(trimmed) == trimmed, "trimming twice trims nothing more");

  const std::vector<db::ScheduleRow> rows = db::parse_schedule(text);
  check_rows(text, rows, true);
  const std::string crlf = with_crlf(text);
  const std::vector<db::ScheduleRow> crlf_rows = db::parse_schedule(crlf);
  require(crlf_rows.size() == rows.size(), "CR LF line ends give as many rows");
  for (std::size_t i = 0; i < rows.size(); ++i) require(same_fields(rows[i], crlf_rows[i]), "CR LF gives the same rows");

  // The raw bytes too, as a caller that forgot to decode would pass them.
  check_rows(bytes, db::parse_schedule(bytes), utf8);
  check_numbers(text);
  return 0;
}
