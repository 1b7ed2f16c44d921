/*
 * Turns a CSV backup into records that know their line in the file. The bytes are first brought to
 * UTF-8, then split into records, and the first record is held against the headers the kind
 * allows. The caller gets either all the records after the header or an error whose text can be
 * shown as it is. Judging the fields is left to the caller, which can name the lines it left out
 * with skipped_lines_text().
 */
#include "database/backup_file.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "database/csv_format.hpp"
#include "database/file_error_text.hpp"
#include "database/text_encoding.hpp"
#include "database/whole_file.hpp"

namespace ondalink::db {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
// A header shown in a refusal is cut here: a wrong file's first line may be anything.
constexpr std::size_t kHeaderShown = 60;
constexpr std::size_t kLinesNamed = 10;

std::string lower_trimmed(std::string_view field) {
  std::string out(trim_white_space(field));
  // std::tolower() is undefined for a negative char, hence the unsigned char parameter.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

bool names_same_columns(std::string_view record, std::string_view header) {
  const auto fields = csv_split_line(record);
  const auto columns = csv_split_line(header);
  // Both ends are given, so a missing or extra column makes the headers differ; so does another
  // order: "value;key" is not "key;value".
  return std::equal(fields.begin(), fields.end(), columns.begin(), columns.end(),
                    [](const std::string& a, const std::string& b) { return lower_trimmed(a) == lower_trimmed(b); });
}

std::string shown_header(std::string_view record) {
  std::string_view first_line = record.substr(0, record.find_first_of("\r\n"));
  if (first_line.size() <= kHeaderShown) return std::string(first_line);
  // Cut on a character's first byte, so that the status stays valid text.
  std::size_t cut = kHeaderShown;
  while (cut > 0 && (static_cast<unsigned char>(first_line[cut]) & 0xC0) == 0x80) --cut;
  return std::string(first_line.substr(0, cut)) + "…";
}

}  // namespace

Result<std::vector<BackupRecord>> read_backup_records(const std::filesystem::path& csv, const BackupKind& kind) {
  auto content = read_whole_file(csv);
  if (!content) return content.error();
  std::string_view bytes = *content;
  // Left in place, the mark would become part of the first column's name.
  if (bytes.starts_with(kByteOrderMark)) bytes.remove_prefix(kByteOrderMark.size());
  // Must outlive the parsed records, which are views into it.
  const std::string text = is_valid_utf8(bytes) ? std::string(bytes) : windows1252_to_utf8(bytes);

  const CsvRecords parsed = csv_records(text);
  if (parsed.unclosed_quote_line) {
    return Error{EILSEQ, file_problem_text(csv, "guillemet non fermé (ligne " +
                                                    std::to_string(*parsed.unclosed_quote_line) + ")")};
  }
  const std::string refusal = "ce fichier n'est pas une sauvegarde " + std::string(kind.described);
  if (parsed.records.empty()) return Error{EINVAL, refusal + " (fichier vide)"};
  const std::string_view header = parsed.records.front();
  if (std::none_of(kind.headers.begin(), kind.headers.end(),
                   [&](std::string_view expected) { return names_same_columns(header, expected); })) {
    return Error{EINVAL, refusal + " (en-tête : " + shown_header(header) + ")"};
  }

  std::vector<BackupRecord> records;
  // At least the header is there, checked above, so the subtraction cannot wrap.
  records.reserve(parsed.records.size() - 1);
  // Records are views into the text: a record's line is one more than the line
  // breaks before it, counted as the records go.
  std::size_t line = 1;
  const char* counted_to = text.data();
  for (std::size_t i = 1; i < parsed.records.size(); ++i) {
    const std::string_view record = parsed.records[i];
    line += static_cast<std::size_t>(std::count(counted_to, record.data(), '\n'));
    counted_to = record.data();
    records.push_back({csv_split_line(record), line});
  }
  return records;
}

std::string skipped_lines_text(const std::vector<std::size_t>& lines) {
  if (lines.empty()) return {};
  const bool one = lines.size() == 1;
  std::string text = std::to_string(lines.size()) + (one ? " ligne ignorée (ligne " : " lignes ignorées (lignes ");
  for (std::size_t i = 0; i < lines.size() && i < kLinesNamed; ++i) {
    if (i > 0) text += ", ";
    text += std::to_string(lines[i]);
  }
  if (lines.size() > kLinesNamed) text += ", …";
  return text + ")";
}

}  // namespace ondalink::db
