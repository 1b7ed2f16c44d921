#include "database/fuzz/backup_fuzz_files.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "database/database.hpp"
#include "database/fuzz/fuzz_require.hpp"

// Every run opens and closes several SQLite connections: with the sanitizer's usual
// quarantine of freed memory, each would take fresh pages from the system. A smaller one
// still holds what a run frees, which is what a use after free would touch.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

namespace ondalink::fuzz {

BackupFuzzFiles& BackupFuzzFiles::get() {
  static BackupFuzzFiles files;
  return files;
}

BackupFuzzFiles::BackupFuzzFiles() {
  // In memory when the system offers it: the exports flush their file, which a disk makes slow.
  std::error_code no_shm;
  const std::filesystem::path parent = std::filesystem::is_directory("/dev/shm", no_shm)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path();
  std::string pattern = (parent / "ondalink-fuzz-XXXXXX").string();
  require(::mkdtemp(pattern.data()) != nullptr, "a scratch directory");
  directory_ = pattern;
  backup_ = directory_ / "backup.csv";
  exported_ = directory_ / "exported.csv";
  // SQLite's memdb VFS: one database in memory for every connection of the process that names it.
  database_ = "file:/ondalink-fuzz-" + std::to_string(::getpid()) + "?vfs=memdb";
  auto keeper = db::Connection::open(database_);
  require(keeper.ok(), "the in-memory database");
  keeper_.emplace(std::move(*keeper));
  db::init_database(database_);
}

BackupFuzzFiles::~BackupFuzzFiles() {
  std::error_code ignored;
  std::filesystem::remove_all(directory_, ignored);
}

void BackupFuzzFiles::write_backup(std::string_view bytes) const {
  std::FILE* file = std::fopen(backup_.c_str(), "wb");
  require(file != nullptr, "the backup file opens");
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  require(std::fclose(file) == 0 && written, "the backup file is written");
}

void BackupFuzzFiles::execute(std::string_view sql) { require(keeper_->execute(sql).ok(), "SQL of the fuzzer runs"); }

TableRows BackupFuzzFiles::rows(std::string_view query, int columns) {
  auto statement = keeper_->prepare(query);
  require(statement.ok(), "a query of the fuzzer prepares");
  TableRows rows;
  for (;;) {
    const auto step = statement->step();
    if (step == db::Statement::Step::Done) break;
    require(step == db::Statement::Step::Row, "a query of the fuzzer runs");
    auto& row = rows.emplace_back();
    for (int column = 0; column < columns; ++column) {
      if (auto text = statement->text(column)) {
        row.push_back(std::move(*text));
      } else if (auto number = statement->integer(column)) {
        row.push_back(std::to_string(*number));
      } else {
        row.push_back("NULL");
      }
    }
  }
  return rows;
}

}  // namespace ondalink::fuzz
