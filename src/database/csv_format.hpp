#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalink::db {

// The backups are semicolon-separated UTF-8 text, one header line first, lines
// ended by LF alone.

// The text unchanged, or between double quotes with its double quotes doubled
// when it holds a semicolon, a double quote, a LF or a CR.
std::string csv_escape(std::string_view text);

// The fields of one record. A double quote outside quotes opens quotes wherever it
// stands; inside quotes a doubled quote is one quote and a single one closes them.
// Quote characters are not kept and fields are not trimmed. A quote left open runs
// to the end. Always at least one field.
std::vector<std::string> csv_split_line(std::string_view line);

struct CsvRecords {
  std::vector<std::string_view> records;
  // Set when the text ends inside quotes: the line (from 1) of the quote that
  // opened them. The last record then runs from its start to the end of the text.
  std::optional<std::size_t> unclosed_quote_line;

  bool operator==(const CsvRecords&) const = default;
};

// The records of a file's text, the header first. A record ends at a LF outside
// quotes (the quoting of csv_split_line), so a quoted field may hold line breaks;
// the CR of a CR LF record end is dropped. A last record without LF counts, an
// empty text after the last LF does not.
[[nodiscard]] CsvRecords csv_records(std::string_view text);

// The fields joined by semicolons, with the LF that ends the record. The fields
// are written as given: escape the text ones first.
void append_csv_record(std::string& out, std::initializer_list<std::string_view> fields);

}  // namespace ondalink::db
