#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace ondalink::db {

// Nothing on success, else the description of the failing file or database
// operation (the CSV window shows it after "Erreur : ").
using BackupFailure = std::optional<std::string>;

// Each takes the database file, then the backup file. The headers are
// "key;value", "category;name;frequency;mode;is_data;filter;preamp" and
// "frequency;station;time;language;target". An export writes the whole backup
// beside the target and renames it over the target once complete; an import skips
// the header line (whatever it holds) and every record it cannot use. An import
// changes nothing when the backup is not a regular file, not UTF-8, or ends inside
// quotes ("backup.csv: guillemet non fermé (ligne 3)", the line of the open quote).

// Settings: a database that cannot be read gives a backup with the header alone.
[[nodiscard]] BackupFailure export_settings_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);
// Stores each key/value record, one by one, over the stored value; settings not in
// the backup keep theirs. Records that cannot be stored are skipped.
[[nodiscard]] BackupFailure import_settings_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);
// The same, telling which records were stored (a key on two lines: the later one),
// so that the running program can take exactly those.
struct SettingsRestore {
  BackupFailure failure;
  std::map<std::string, std::string> stored;
};
[[nodiscard]] SettingsRestore restore_settings_csv(const std::filesystem::path& file,
                                                   const std::filesystem::path& csv);

// Memories in list order (category, then frequency), without their ids.
[[nodiscard]] BackupFailure export_memories_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);
// Replaces the whole memories table in one transaction. Records need at least 4
// fields; a frequency that does not read is 0, is_data 0, filter 1, preamp 0.
[[nodiscard]] BackupFailure import_memories_csv(const std::filesystem::path& file,
                                                const std::filesystem::path& csv);

// The schedule in table order, frequencies in Hz.
[[nodiscard]] BackupFailure export_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv);
// Replaces the whole eibi table in one transaction. Records need at least 5
// fields; a frequency that does not read is 0.
[[nodiscard]] BackupFailure import_eibi_csv(const std::filesystem::path& file, const std::filesystem::path& csv);

}  // namespace ondalink::db
