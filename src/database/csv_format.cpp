/*
 * Quotes and joins semicolon-separated fields for writing, and cuts text into records and records
 * into fields for reading. A record cut out by csv_records is what csv_split_line takes. Both walk
 * the quotes in the same way and must stay in step, or a record could end inside a quoted field.
 */
#include "database/csv_format.hpp"

namespace ondalink::db {

std::string csv_escape(std::string_view text) {
  if (text.find_first_of(";\"\n\r") == std::string_view::npos) return std::string(text);
  std::string quoted;
  quoted.reserve(text.size() + 2);
  quoted.push_back('"');
  for (const char c : text) {
    // Doubling turns a"b into "a""b", which csv_split_line reads back as a"b.
    if (c == '"') quoted.push_back('"');
    quoted.push_back(c);
  }
  quoted.push_back('"');
  return quoted;
}

std::vector<std::string> csv_split_line(std::string_view line) {
  // Starting with one field keeps back() valid and gives an empty line one empty field.
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (quoted && c == '"') {
      if (i + 1 < line.size() && line[i + 1] == '"') {
        fields.back().push_back('"');
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ';' && !quoted) {
      fields.emplace_back();
    } else {
      fields.back().push_back(c);
    }
  }
  return fields;
}

CsvRecords csv_records(std::string_view text) {
  CsvRecords out;
  // The quoting of csv_split_line: inside quotes a doubled quote stays inside.
  bool quoted = false;
  std::size_t line = 1;
  std::size_t quote_line = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted && c == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        ++i;
      } else {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
      quote_line = line;
    } else if (c == '\n') {
      // Counted inside quotes too, so that quote_line is a line of the text and not a record
      // number.
      ++line;
      if (quoted) continue;
      std::string_view record = text.substr(start, i - start);
      if (record.ends_with('\r')) record.remove_suffix(1);
      out.records.push_back(record);
      start = i + 1;
    }
  }
  // After a final LF start equals the size, so no empty record is added.
  if (start < text.size()) out.records.push_back(text.substr(start));
  if (quoted) out.unclosed_quote_line = quote_line;
  return out;
}

void append_csv_record(std::string& out, std::initializer_list<std::string_view> fields) {
  bool first = true;
  for (const std::string_view field : fields) {
    if (!first) out.push_back(';');
    out.append(field);
    first = false;
  }
  out.push_back('\n');
}

}  // namespace ondalink::db
