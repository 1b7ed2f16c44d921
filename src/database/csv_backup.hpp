#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace ondalink::db {

// Nothing on success, else the description of the failing file or database
// operation (the CSV window shows it after "Erreur : ").
using BackupFailure = std::optional<std::string>;

// Each takes the database file, then the backup file. The headers are
// "key;value", "category;name;frequency;mode;is_data;filter;preamp" and
// "frequency;station;time;language;target;days;start_date;stop_date".
//
// An export writes the whole backup beside the target and renames it over the
// target once complete. A database that cannot be read, wholly or part-way,
// fails the export and leaves the target as it was: an empty or cut backup must
// never replace a good one.
//
// An import takes only a file of its own kind (see read_backup_records: its
// header, a byte-order mark, Windows-1252 text). Records it cannot use are left
// out and their lines named; a file in which no record is usable changes nothing
// and fails ("aucune ligne valide : 3 lignes ignorées (lignes 2, 3, 4)"). The
// table's previous contents are kept, so that the import can be undone
// (undo_*_import); a failed import changes nothing.

// What an import did, for the status line.
struct ImportOutcome {
  BackupFailure failure;
  std::size_t stored = 0;    // records stored
  std::size_t replaced = 0;  // rows the table held before (memories, schedule)
  std::vector<std::size_t> skipped_lines;
};

[[nodiscard]] BackupFailure export_settings_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);
// Stores each key/value record over the stored value, all in one transaction;
// settings not in the backup keep theirs.
[[nodiscard]] BackupFailure import_settings_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);
// The same, telling which records were stored (a key on two lines: the later one),
// so that the running program can take exactly those.
struct SettingsRestore {
  BackupFailure failure;
  std::map<std::string, std::string> stored;
  std::vector<std::size_t> skipped_lines;
};
[[nodiscard]] SettingsRestore restore_settings_csv(const std::filesystem::path& file,
                                                   const std::filesystem::path& csv);

// Memories in list order (category, then frequency), without their ids.
[[nodiscard]] BackupFailure export_memories_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);
// Replaces the whole memories table in one transaction. A record needs at least
// 4 fields, a frequency in Hz and a mode the radio has ("LSB", "USB", "AM", "CW",
// "FM"); is_data is 0, filter 1 and preamp 0 when missing or unreadable.
[[nodiscard]] ImportOutcome restore_memories_csv(const std::filesystem::path& file,
                                                 const std::filesystem::path& csv);
[[nodiscard]] BackupFailure import_memories_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);

// The schedule in table order, frequencies in Hz.
[[nodiscard]] BackupFailure export_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv);
// Replaces the whole eibi table in one transaction. A record needs at least 5
// fields and a frequency in Hz; backups written before the days and dates were
// kept have five.
[[nodiscard]] ImportOutcome restore_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv);
[[nodiscard]] BackupFailure import_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv);

// Puts back what the last import of that kind replaced, in one transaction; the
// number of rows put back, or the failure.
struct UndoOutcome {
  BackupFailure failure;
  std::size_t restored = 0;
};
[[nodiscard]] UndoOutcome undo_settings_import(const std::filesystem::path& file);
[[nodiscard]] UndoOutcome undo_memories_import(const std::filesystem::path& file);
[[nodiscard]] UndoOutcome undo_eibi_import(const std::filesystem::path& file);

}  // namespace ondalink::db
