/*
 * Moves settings, memories and schedule between the database and CSV backups. An export builds the
 * whole text before it replaces the CSV, so a failed read leaves an older backup in place. A
 * restore sorts out the records before touching the database, then has the previous contents kept
 * for the undo functions. Settings are merged by key, while memories and schedule are replaced.
 * Unusable records are reported by line, and a file in which none is usable is refused.
 */
#include "database/csv_backup.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string_view>
#include <vector>

#include "database/backup_file.hpp"
#include "database/csv_format.hpp"
#include "database/database.hpp"
#include "database/eibi_import.hpp"
#include "database/eibi_store.hpp"
#include "database/memory_store.hpp"
#include "database/number_text.hpp"
#include "database/previous_contents.hpp"
#include "database/settings_store.hpp"
#include "database/whole_file.hpp"
#include "database/write_transaction.hpp"

namespace ondalink::db {

namespace {

constexpr std::string_view kSettingsHeader = "key;value";
constexpr std::string_view kMemoriesHeader = "category;name;frequency;mode;is_data;filter;preamp";
constexpr std::string_view kScheduleHeader = "frequency;station;time;language;target;days;start_date;stop_date";
// Backups written before the schedule's days and dates were kept.
constexpr std::string_view kOlderScheduleHeader = "frequency;station;time;language;target";

const BackupKind kSettingsBackup{"des réglages", {kSettingsHeader}};
const BackupKind kMemoriesBackup{"des mémoires", {kMemoriesHeader}};
const BackupKind kScheduleBackup{"de la grille EiBi", {kScheduleHeader, kOlderScheduleHeader}};

// Updates the keys the backup names and adds the new ones; keys it does not name stay as they are,
// since the settings table is not cleared first.
constexpr std::string_view kUpsertSetting =
    "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr std::string_view kInsertMemory =
    "INSERT INTO memories (category, name, frequency, mode, is_data, filter, preamp) "
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)";

BackupFailure failure(const Error& error) { return error.message; }

// An empty result means the backup was written; otherwise it holds the text of the error.
BackupFailure write_backup(const std::filesystem::path& csv, const std::string& content) {
  if (auto written = replace_whole_file(csv, content); !written) return failure(written.error());
  return std::nullopt;
}

// A file with records none of which could be used is no backup to replace a table with.
BackupFailure nothing_usable(const std::vector<std::size_t>& skipped) {
  return "aucune ligne valide : " + skipped_lines_text(skipped);
}

// Lets a short record stand for one whose last columns are empty: with five fields, index 5 gives
// an empty view. The view points into `fields`, which must outlive it.
std::string_view field_or_empty(const std::vector<std::string>& fields, std::size_t index) {
  return index < fields.size() ? std::string_view(fields[index]) : std::string_view();
}

}  // namespace

BackupFailure export_settings_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  const auto settings = read_settings_or_error(file);
  if (!settings) return failure(settings.error());
  std::string content;
  append_csv_record(content, {kSettingsHeader});
  // Keys and values may hold any text, separators and quotes included, so both are escaped.
  for (const auto& [key, value] : *settings) append_csv_record(content, {csv_escape(key), csv_escape(value)});
  return write_backup(csv, content);
}

SettingsRestore restore_settings_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  SettingsRestore restore;
  const auto records = read_backup_records(csv, kSettingsBackup);
  if (!records) {
    restore.failure = failure(records.error());
    return restore;
  }
  // Keyed by setting, so a key repeated in the file is written once, with its last value: "a;1"
  // then "a;2" stores 2.
  std::map<std::string, std::string> rows;
  for (const BackupRecord& record : *records) {
    // An empty value is a valid setting; an empty key is not.
    if (record.fields.size() < 2 || record.fields[0].empty()) {
      restore.skipped_lines.push_back(record.line);
      continue;
    }
    rows.insert_or_assign(record.fields[0], record.fields[1]);
  }
  // A file with nothing but its header passes: it has no records to be wrong, and changes no
  // setting.
  if (rows.empty() && !records->empty()) {
    restore.failure = nothing_usable(restore.skipped_lines);
    return restore;
  }
  auto connection = open_database(file);
  if (!connection) {
    restore.failure = failure(connection.error());
    return restore;
  }
  // From here to the commit, each early return leaves the transaction uncommitted, and so the
  // table as it was.
  auto transaction = WriteTransaction::begin(*connection);
  if (!transaction) {
    restore.failure = failure(transaction.error());
    return restore;
  }
  // Kept inside the same transaction as the change, so that the copy for the undo and the new
  // values take effect together or not at all. It must come before the first write.
  if (auto kept = keep_previous_contents(*connection, "settings"); !kept) {
    restore.failure = failure(kept.error());
    return restore;
  }
  auto upsert = connection->prepare(kUpsertSetting);
  if (!upsert) {
    restore.failure = failure(upsert.error());
    return restore;
  }
  for (const auto& [key, value] : rows) {
    // One statement serves all the rows; once stepped, it must be reset before it takes new
    // values.
    upsert->reset();
    // One setting that cannot be written gives up the whole restore, unlike a memory, which is
    // skipped and reported.
    if (!upsert->bind(1, key) || !upsert->bind(2, value) || upsert->step() != Statement::Step::Done) {
      restore.failure = failure(upsert->last_error());
      return restore;
    }
  }
  if (auto committed = transaction->commit(); !committed) {
    restore.failure = failure(committed.error());
    return restore;
  }
  // Filled in after the commit, so a failed restore never lists settings as stored.
  restore.stored = std::move(rows);
  return restore;
}

// Gives the failure alone: an import that skipped some lines still counts as a success here.
BackupFailure import_settings_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  return restore_settings_csv(file, csv).failure;
}

BackupFailure export_memories_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  const auto memories = load_memories_or_error(file);
  if (!memories) return failure(memories.error());
  std::string content;
  append_csv_record(content, {kMemoriesHeader});
  for (const MemoryEntry& memory : *memories) {
    // The order must follow kMemoriesHeader, as the restore finds the fields by position. Numbers
    // and the 0 or 1 of is_data need no escaping.
    append_csv_record(content, {csv_escape(memory.category), csv_escape(memory.name),
                                std::to_string(memory.frequency), mode_text(memory.mode),
                                memory.is_data ? "1" : "0", std::to_string(memory.filter),
                                std::to_string(memory.preamp)});
  }
  return write_backup(csv, content);
}

// Works in two passes: the first sets aside records that do not read, before the database is
// opened; the second inserts the rest and may still skip some.
ImportOutcome restore_memories_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  ImportOutcome outcome;
  const auto records = read_backup_records(csv, kMemoriesBackup);
  if (!records) {
    outcome.failure = failure(records.error());
    return outcome;
  }
  // Points into `records`, which must stay unchanged until the inserts are done.
  std::vector<const BackupRecord*> usable;
  for (const BackupRecord& record : *records) {
    const auto& fields = record.fields;
    // Category, name, frequency and mode are required; the three fields after them may be missing.
    // The frequency is parsed again at the insert, which relies on this check when it dereferences
    // the result.
    if (fields.size() < 4 || !parse_integer<std::uint64_t>(fields[2]) || !parse_mode_text(fields[3])) {
      outcome.skipped_lines.push_back(record.line);
    } else {
      usable.push_back(&record);
    }
  }
  // A header alone is taken as the backup of an empty table: the restore goes on and leaves no
  // memories.
  if (usable.empty() && !records->empty()) {
    outcome.failure = nothing_usable(outcome.skipped_lines);
    return outcome;
  }

  auto connection = open_database(file);
  if (!connection) {
    outcome.failure = failure(connection.error());
    return outcome;
  }
  auto transaction = WriteTransaction::begin(*connection);
  if (!transaction) {
    outcome.failure = failure(transaction.error());
    return outcome;
  }
  const auto kept = keep_previous_contents(*connection, "memories");
  if (!kept) {
    outcome.failure = failure(kept.error());
    return outcome;
  }
  // Deleted in the same transaction as the inserts: a failure further on brings the old memories
  // back.
  auto cleared = connection->execute("DELETE FROM memories");
  auto insert = connection->prepare(kInsertMemory);
  if (!cleared || !insert) {
    outcome.failure = failure(!cleared ? cleared.error() : insert.error());
    return outcome;
  }
  for (const BackupRecord* record : usable) {
    const auto& fields = record->fields;
    insert->reset();
    // A missing or unreadable optional field takes its default, so a record of four fields is
    // stored with is_data 0, filter 1 and preamp 0. The chain stops at the first bind that fails,
    // and the record is then skipped.
    const bool bound =
        insert->bind(1, fields[0]) && insert->bind(2, fields[1]) &&
        insert->bind_unsigned(3, *parse_integer<std::uint64_t>(fields[2])) && insert->bind(4, fields[3]) &&
        insert->bind(5, std::int64_t{parse_integer<std::int32_t>(field_or_empty(fields, 4)).value_or(0)}) &&
        insert->bind(6, std::int64_t{parse_integer<std::uint8_t>(field_or_empty(fields, 5)).value_or(1)}) &&
        insert->bind(7, std::int64_t{parse_integer<std::uint8_t>(field_or_empty(fields, 6)).value_or(0)});
    // A frequency beyond what the table holds reads but does not bind.
    if (bound && insert->step() == Statement::Step::Done) {
      ++outcome.stored;
    } else {
      outcome.skipped_lines.push_back(record->line);
    }
  }
  // Records that passed the first pass can all fail at the insert; without this second check, the
  // commit would leave an emptied table.
  if (outcome.stored == 0 && !records->empty()) {
    std::sort(outcome.skipped_lines.begin(), outcome.skipped_lines.end());
    outcome.failure = nothing_usable(outcome.skipped_lines);
    return outcome;  // rolled back
  }
  if (auto committed = transaction->commit(); !committed) {
    outcome.failure = failure(committed.error());
    return outcome;
  }
  // Lines skipped at the insert were added behind those of the first pass: 9 then 4 becomes 4 then
  // 9.
  std::sort(outcome.skipped_lines.begin(), outcome.skipped_lines.end());
  outcome.replaced = *kept;
  return outcome;
}

// As for the settings, the skipped lines and the counts are dropped.
BackupFailure import_memories_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  return restore_memories_csv(file, csv).failure;
}

BackupFailure export_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  auto connection = open_database(file);
  if (!connection) return failure(connection.error());
  auto select = connection->prepare("SELECT " + std::string(kEibiColumns) + " FROM eibi");
  if (!select) return failure(select.error());

  std::string content;
  append_csv_record(content, {kScheduleHeader});
  for (;;) {
    const auto step = select->step();
    if (step == Statement::Step::Done) break;
    // A read stopped part-way would make a cut backup of a whole table.
    if (step == Statement::Step::Error) return failure(select->last_error());
    const auto entry = decode_eibi_row(*select);
    // A row that does not decode is left out of the backup without failing the export.
    if (!entry) continue;
    append_csv_record(content, {std::to_string(entry->frequency), csv_escape(entry->station),
                                csv_escape(entry->time), csv_escape(entry->language), csv_escape(entry->target),
                                csv_escape(entry->days), csv_escape(entry->start_date),
                                csv_escape(entry->stop_date)});
  }
  return write_backup(csv, content);
}

// Sorts out the records here and leaves the database work to replace_schedule().
ImportOutcome restore_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  ImportOutcome outcome;
  const auto records = read_backup_records(csv, kScheduleBackup);
  if (!records) {
    outcome.failure = failure(records.error());
    return outcome;
  }
  std::vector<ScheduleRow> rows;
  rows.reserve(records->size());
  for (const BackupRecord& record : *records) {
    const auto& fields = record.fields;
    // Five fields are enough, since backups under kOlderScheduleHeader have no more; their days
    // and dates become empty.
    const auto hz = fields.size() >= 5 ? parse_integer<std::uint64_t>(fields[0]) : std::nullopt;
    // Beyond what the table holds, the row would be refused without a word.
    if (!hz || *hz > static_cast<std::uint64_t>(INT64_MAX)) {
      outcome.skipped_lines.push_back(record.line);
      continue;
    }
    // The backup holds hertz, unlike the downloaded schedule's kHz.
    rows.push_back(ScheduleRow{*hz, fields[1], fields[2], fields[3], fields[4], field_or_empty(fields, 5),
                               field_or_empty(fields, 6), field_or_empty(fields, 7)});
  }
  // As with the memories, a header without records goes through as an empty schedule.
  if (rows.empty() && !records->empty()) {
    outcome.failure = nothing_usable(outcome.skipped_lines);
    return outcome;
  }
  // KeepReplaced::Yes asks for the old rows to be kept, which undo_eibi_import() needs. The rows
  // are built from views into `records`, still alive here.
  const ScheduleReplacement replaced = replace_schedule(file, rows, kBusyTimeoutMs, KeepReplaced::Yes);
  if (!replaced.ok()) {
    outcome.failure = failure(replaced.error);
    return outcome;
  }
  outcome.stored = replaced.stored;
  outcome.replaced = replaced.replaced;
  return outcome;
}

BackupFailure import_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv) {
  return restore_eibi_csv(file, csv).failure;
}

namespace {

// `table` must be the name under which the restore had the contents kept, as "settings" or
// "memories" above. On success the outcome carries no failure, just what
// put_back_previous_contents() gave.
UndoOutcome undo_import(const std::filesystem::path& file, std::string_view table) {
  const auto restored = put_back_previous_contents(file, table);
  if (!restored) return {failure(restored.error())};
  return {std::nullopt, *restored};
}

}  // namespace

UndoOutcome undo_settings_import(const std::filesystem::path& file) { return undo_import(file, "settings"); }
UndoOutcome undo_memories_import(const std::filesystem::path& file) { return undo_import(file, "memories"); }
UndoOutcome undo_eibi_import(const std::filesystem::path& file) { return undo_import(file, "eibi"); }

}  // namespace ondalink::db
