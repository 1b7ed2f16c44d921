#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/sqlite.hpp"

namespace ondalink::fuzz {

// Every column of every row a query returns, as text: integers in decimal, NULL as "NULL".
using TableRows = std::vector<std::vector<std::string>>;

// What the backup fuzzers work on: the backup files, real files in a directory of their
// own, and a database that lives in memory for the whole run. A connection held open
// keeps it; every connection an import or an export opens reaches it by its path, as
// they reach the program's file. Each run resets the table it fuzzes, so nothing grows.
class BackupFuzzFiles {
 public:
  // The run's one instance; any failure to set it up ends the run.
  static BackupFuzzFiles& get();

  BackupFuzzFiles(const BackupFuzzFiles&) = delete;
  BackupFuzzFiles& operator=(const BackupFuzzFiles&) = delete;
  ~BackupFuzzFiles();

  const std::filesystem::path& database() const { return database_; }
  const std::filesystem::path& backup() const { return backup_; }
  // Where the fuzzers export to, to read the backup in again.
  const std::filesystem::path& exported() const { return exported_; }

  void write_backup(std::string_view bytes) const;
  // One statement, which must succeed.
  void execute(std::string_view sql);
  // The first `columns` columns of every row.
  TableRows rows(std::string_view query, int columns);

 private:
  BackupFuzzFiles();

  std::filesystem::path directory_;
  std::filesystem::path backup_;
  std::filesystem::path exported_;
  std::filesystem::path database_;
  std::optional<db::Connection> keeper_;
};

}  // namespace ondalink::fuzz
