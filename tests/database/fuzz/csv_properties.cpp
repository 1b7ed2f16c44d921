/*
 * Properties the CSV code must hold for any input, and a second reading of a backup to compare
 * with. check_csv_structure ends the run through require when splitting or escaping breaks a rule.
 * backup_records decodes, splits and checks the header on its own path, using the same low-level
 * CSV functions.
 */
#include "database/fuzz/csv_properties.hpp"

#include <algorithm>
#include <cctype>

#include "database/csv_format.hpp"
#include "database/fuzz/fuzz_require.hpp"
#include "database/text_encoding.hpp"

namespace ondalink::fuzz {

void check_csv_structure(std::string_view text) {
  const db::CsvRecords parsed = db::csv_records(text);
  std::size_t at = 0;
  for (std::size_t i = 0; i < parsed.records.size(); ++i) {
    const std::string_view record = parsed.records[i];
    // Compares addresses, so records must be views into text and not copies. For "a;b\r\nc" they
    // start at 0 and 5, and the walk ends at 6, the size of the text.
    require(record.data() == text.data() + at, "each record starts where the one before ended");
    at += record.size();
    const std::string_view rest = text.substr(at);
    if (rest.starts_with("\r\n")) {
      at += 2;
    } else if (rest.starts_with('\n')) {
      at += 1;
    } else {
      require(i + 1 == parsed.records.size() && rest.empty(), "only the last record ends without a line end");
    }

    const std::vector<std::string> fields = db::csv_split_line(record);
    require(!fields.empty(), "a record has a field");
    std::string joined;
    for (std::size_t f = 0; f < fields.size(); ++f) {
      if (f > 0) joined.push_back(';');
      joined += db::csv_escape(fields[f]);
    }
    require(db::csv_split_line(joined) == fields, "escaped and joined fields split back the same");
    // A field may itself contain a line end; unless escaping protects it, the record would fall
    // into two here.
    const db::CsvRecords again = db::csv_records(joined + "\n");
    require(again.records.size() == 1 && !again.unclosed_quote_line, "an escaped record stays one record");
  }
  require(at == text.size(), "the records cover the text");
  if (parsed.unclosed_quote_line) {
    // Lines count from 1, and what follows the last line end counts as a line even when empty.
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    require(*parsed.unclosed_quote_line >= 1 && *parsed.unclosed_quote_line <= lines,
            "the open quote's line is a line of the text");
  }
}

namespace {

std::string column_name(std::string_view field) {
  std::string name(db::trim_white_space(field));
  // tolower is undefined for negative values, which UTF-8 bytes can be as plain char, hence the
  // cast.
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}

// Columns must agree in number and order; case and surrounding white space do not matter.
bool same_columns(std::string_view record, std::string_view header) {
  const auto fields = db::csv_split_line(record);
  const auto columns = db::csv_split_line(header);
  if (fields.size() != columns.size()) return false;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (column_name(fields[i]) != column_name(columns[i])) return false;
  }
  return true;
}

}  // namespace

// Gives nothing for an open quote, an empty text or an unknown header. A header without rows gives
// an empty list, which is a different answer.
std::optional<std::vector<std::vector<std::string>>> backup_records(std::string_view raw,
                                                                    std::initializer_list<std::string_view> headers) {
  // Left in place, the byte order mark would become part of the first column's name.
  if (raw.starts_with("\xEF\xBB\xBF")) raw.remove_prefix(3);
  // Decided for the whole text: a single invalid byte makes all of it Windows-1252.
  const std::string text = db::is_valid_utf8(raw) ? std::string(raw) : db::windows1252_to_utf8(raw);
  const db::CsvRecords parsed = db::csv_records(text);
  if (parsed.unclosed_quote_line || parsed.records.empty()) return std::nullopt;
  if (std::none_of(headers.begin(), headers.end(),
                   [&](std::string_view header) { return same_columns(parsed.records.front(), header); })) {
    return std::nullopt;
  }
  std::vector<std::vector<std::string>> records;
  // The records point into the local text, so they are split into strings that outlive it.
  for (std::size_t i = 1; i < parsed.records.size(); ++i) records.push_back(db::csv_split_line(parsed.records[i]));
  return records;
}

// A short row reads as if its missing fields were empty. The view borrows from fields and must not
// outlive it.
std::string_view field_or_empty(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

}  // namespace ondalink::fuzz
