#include "database/csv_backup.hpp"

#include <cerrno>
#include <cstdint>
#include <system_error>
#include <vector>

#include "database/csv_format.hpp"
#include "database/database.hpp"
#include "database/eibi_import.hpp"
#include "database/eibi_store.hpp"
#include "database/number_text.hpp"
#include "database/settings_store.hpp"
#include "database/text_encoding.hpp"
#include "database/whole_file.hpp"
#include "database/write_transaction.hpp"

namespace ondalink::db {

namespace {

constexpr std::string_view kSettingsHeader = "key;value";
constexpr std::string_view kMemoriesHeader = "category;name;frequency;mode;is_data;filter;preamp";
constexpr std::string_view kScheduleHeader = "frequency;station;time;language;target;days;start_date;stop_date";

constexpr std::string_view kUpsertSetting =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kInsertMemory =
    "INSERT INTO memories (category, name, frequency, mode, is_data, filter, preamp) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

BackupFailure failure(const Error& error) { return error.message; }

BackupFailure write_backup(const std::filesystem::path& csv, const std::string& content) {
  if (auto written = replace_whole_file(csv, content); !written) return failure(written.error());
  return std::nullopt;
}

using Rows = std::vector<std::vector<std::string>>;

// The fields of every record after the header, refused unless the backup is UTF-8
// with every quote closed: a stray quote would otherwise swallow the records after it.
Result<Rows> read_backup(const std::filesystem::path& csv) {
  const auto content = read_whole_file(csv);
  if (!content) return content.error();
  if (!is_valid_utf8(*content)) {
    return Error{EILSEQ, csv.string() + ": " + std::error_code(EILSEQ, std::generic_category()).message()};
  }
  const CsvRecords parsed = csv_records(*content);
  if (parsed.unclosed_quote_line) {
    return Error{EILSEQ, csv.string() + ": guillemet non fermé (ligne " +
                             std::to_string(*parsed.unclosed_quote_line) + ")"};
  }
  Rows rows;
  rows.reserve(parsed.records.empty() ? 0 : parsed.records.size() - 1);
  for (std::size_t i = 1; i < parsed.records.size(); ++i) rows.push_back(csv_split_line(parsed.records[i]));
  return rows;
}

void insert_memories(Connection& connection, const Rows& rows) {
  auto insert = connection.prepare(kInsertMemory);
  if (!insert) return;
  for (const auto& fields : rows) {
    if (fields.size() < 4) continue;
    auto field_or = [&](std::size_t index) -> std::string_view {
      return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
    };
    insert->reset();
    // The mode text is stored as written; reading maps unknown texts to AM.
    const bool bound =
        insert->bind(1, fields[0]) && insert->bind(2, fields[1]) &&
        insert->bind_unsigned(3, parse_integer<std::uint64_t>(fields[2]).value_or(0)) &&
        insert->bind(4, fields[3]) &&
        insert->bind(5, std::int64_t{parse_integer<std::int32_t>(field_or(4)).value_or(0)}) &&
        insert->bind(6, std::int64_t{parse_integer<std::uint8_t>(field_or(5)).value_or(1)}) &&
        insert->bind(7, std::int64_t{parse_integer<std::uint8_t>(field_or(6)).value_or(0)});
    if (bound) insert->step();
  }
}

}  // namespace

BackupFailure export_settings_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  std::string content;
  append_csv_record(content, {kSettingsHeader});
  for (const auto& [key, value] : read_settings(file)) {
    append_csv_record(content, {csv_escape(key), csv_escape(value)});
  }
  return write_backup(csv, content);
}

SettingsRestore restore_settings_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  SettingsRestore restore;
  const auto rows = read_backup(csv);
  if (!rows) {
    restore.failure = failure(rows.error());
    return restore;
  }
  auto connection = open_database(file);
  if (!connection) return restore;  // every record fails alike, and failed records are skipped
  auto upsert = connection->prepare(kUpsertSetting);
  if (!upsert) return restore;
  for (const auto& fields : *rows) {
    if (fields.size() < 2) continue;
    upsert->reset();
    if (upsert->bind(1, fields[0]) && upsert->bind(2, fields[1]) && upsert->step() == Statement::Step::Done) {
      restore.stored[fields[0]] = fields[1];
    }
  }
  return restore;
}

BackupFailure import_settings_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  return restore_settings_csv(file, csv).failure;
}

BackupFailure export_memories_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  std::string content;
  append_csv_record(content, {kMemoriesHeader});
  for (const MemoryEntry& memory : load_memories(file)) {
    append_csv_record(content, {csv_escape(memory.category), csv_escape(memory.name),
                                std::to_string(memory.frequency), mode_text(memory.mode),
                                memory.is_data ? "1" : "0", std::to_string(memory.filter),
                                std::to_string(memory.preamp)});
  }
  return write_backup(csv, content);
}

BackupFailure import_memories_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  const auto rows = read_backup(csv);
  if (!rows) return failure(rows.error());
  auto connection = open_database(file);
  if (!connection) return failure(connection.error());
  auto transaction = WriteTransaction::begin(*connection);
  if (!transaction) return failure(transaction.error());
  connection->execute("DELETE FROM memories");
  insert_memories(*connection, *rows);
  if (auto committed = transaction->commit(); !committed) return failure(committed.error());
  return std::nullopt;
}

BackupFailure export_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  auto connection = open_database(file);
  if (!connection) return failure(connection.error());
  auto select = connection->prepare("SELECT " + std::string(kEibiColumns) + " FROM eibi");
  if (!select) return failure(select.error());

  std::string content;
  append_csv_record(content, {kScheduleHeader});
  // A failure while stepping ends the rows there; what was read is still saved.
  while (select->step() == Statement::Step::Row) {
    const auto entry = decode_eibi_row(*select);
    if (!entry) continue;
    append_csv_record(content, {std::to_string(entry->frequency), csv_escape(entry->station),
                                csv_escape(entry->time), csv_escape(entry->language), csv_escape(entry->target),
                                csv_escape(entry->days), csv_escape(entry->start_date),
                                csv_escape(entry->stop_date)});
  }
  return write_backup(csv, content);
}

BackupFailure import_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  const auto records = read_backup(csv);
  if (!records) return failure(records.error());
  std::vector<ScheduleRow> rows;
  rows.reserve(records->size());
  for (const auto& fields : *records) {
    if (fields.size() < 5) continue;
    // The backup holds hertz, unlike the downloaded schedule's kHz.
    // Backups written before the days and dates were kept have five fields: no restriction.
    const auto optional_field = [&](std::size_t i) { return i < fields.size() ? std::string_view(fields[i]) : ""; };
    rows.push_back(ScheduleRow{parse_integer<std::uint64_t>(fields[0]).value_or(0), fields[1], fields[2], fields[3],
                               fields[4], optional_field(5), optional_field(6), optional_field(7)});
  }
  const ScheduleReplacement replaced = replace_schedule(file, rows);
  if (!replaced.ok()) return failure(replaced.error);
  return std::nullopt;
}

}  // namespace ondalink::db
