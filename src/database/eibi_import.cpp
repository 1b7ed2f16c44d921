/*
 * Turns semicolon-separated schedule text into rows and puts them in place of the contents of the
 * eibi table. parse_schedule cuts the lines and leaves out those parse_line cannot use;
 * replace_schedule then deletes and refills the table inside one write transaction. Quotes have no
 * meaning here, unlike in the CSV backups, so a quoted semicolon or LF still separates.
 */
#include "database/eibi_import.hpp"

#include <array>

#include "database/number_text.hpp"
#include "database/previous_contents.hpp"
#include "database/text_encoding.hpp"
#include "database/write_transaction.hpp"

namespace ondalink::db {

namespace {

// Seven because parse_line needs positions up to 6; positions 9 and 10 may be missing and are then
// empty.
constexpr std::size_t kRequiredFields = 7;
constexpr std::size_t kUsedFields = 11;

// The first kUsedFields semicolon-separated fields (those missing past the
// required ones empty); nothing when there are fewer than kRequiredFields.
std::optional<std::array<std::string_view, kUsedFields>> leading_fields(std::string_view line) {
  std::array<std::string_view, kUsedFields> fields;
  for (std::size_t i = 0; i < kUsedFields; ++i) {
    const std::size_t semicolon = line.find(';');
    if (semicolon == std::string_view::npos) {
      // With six fields the search fails at i = 5, and 6 < 7 rejects the line; with seven it fails
      // at i = 6 and the rest of the line is the last field.
      if (i + 1 < kRequiredFields) return std::nullopt;
      fields[i] = line;
      break;
    }
    fields[i] = line.substr(0, semicolon);
    line.remove_prefix(semicolon + 1);
  }
  return fields;
}

std::optional<ScheduleRow> parse_line(std::string_view line) {
  if (line.starts_with("kHz") || trim_white_space(line).empty()) return std::nullopt;
  const auto fields = leading_fields(line);
  if (!fields) return std::nullopt;
  const auto khz = parse_decimal_number(trim_white_space((*fields)[0]));
  if (!khz) return std::nullopt;
  const auto field = [&](std::size_t i) { return trim_white_space((*fields)[i]); };
  // The values are positional, so their order must match the members of ScheduleRow; fields 3, 7
  // and 8 are not used.
  return ScheduleRow{khz_to_hz(*khz), field(4), field(1), field(5), field(6), field(2), field(9), field(10)};
}

// The number of rows stored; one statement serves every row.
std::size_t insert_rows(Connection& connection, const std::vector<ScheduleRow>& rows) {
  auto insert = connection.prepare(
      "INSERT INTO eibi (frequency, station, time, language, target, days, start_date, stop_date) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  if (!insert) return 0;
  std::size_t stored = 0;
  for (const ScheduleRow& row : rows) {
    // SQLite refuses new bindings on a statement that has been stepped until it is reset.
    insert->reset();
    const bool bound = insert->bind_unsigned(1, row.frequency) && insert->bind(2, row.station) &&
                       insert->bind(3, row.time) && insert->bind(4, row.language) && insert->bind(5, row.target) &&
                       insert->bind(6, row.days) && insert->bind(7, row.start_date) && insert->bind(8, row.stop_date);
    if (bound && insert->step() == Statement::Step::Done) ++stored;
  }
  return stored;
}

}  // namespace

std::vector<ScheduleRow> parse_schedule(std::string_view text) {
  std::vector<ScheduleRow> rows;
  while (!text.empty()) {
    const std::size_t newline = text.find('\n');
    std::string_view line = text.substr(0, newline);
    text.remove_prefix(newline == std::string_view::npos ? text.size() : newline + 1);
    if (newline != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
    if (auto row = parse_line(line)) rows.push_back(*row);
  }
  return rows;
}

// Empty rows would leave the table empty, so the caller has to check first, as the download does.
ScheduleReplacement replace_schedule(const std::filesystem::path& file, const std::vector<ScheduleRow>& rows,
                                     int busy_timeout_ms, KeepReplaced keep) {
  auto connection = open_database(file, busy_timeout_ms);
  if (!connection) return {ReplaceStep::Open, connection.error()};
  auto transaction = WriteTransaction::begin(*connection);
  if (!transaction) return {ReplaceStep::Begin, transaction.error()};
  std::size_t replaced = 0;
  if (keep == KeepReplaced::Yes) {
    // This must come before the DELETE, or there would be no old rows left to keep. A failure here
    // returns before this function deletes from eibi and is reported as Begin.
    auto kept = keep_previous_contents(*connection, "eibi");
    if (!kept) return {ReplaceStep::Begin, kept.error()};
    replaced = *kept;
  }
  connection->execute("DELETE FROM eibi");

  const std::size_t stored = insert_rows(*connection, rows);
  if (auto committed = transaction->commit(); !committed) return {ReplaceStep::Commit, committed.error()};
  return {std::nullopt, {}, stored, replaced};
}

}  // namespace ondalink::db
