// Looks at a program's database as a soak leaves it: SQLite's integrity check,
// the settings, the schedule and the memories it holds. Prints "integrity ok",
// "settings N", "schedule N STORED", "memories N STORED", then one line per memory:
// its frequency in hertz and its name. N is the rows a table holds, STORED the rows
// it ever stored: an import or a download that replaces a table stores all its rows afresh.
// Usage: check_database FILE   Exit status: 0 the file is sound, 1 not, 2 usage.
#include <cstdio>
#include <filesystem>
#include <string>

#include "database/database.hpp"
#include "database/memory_store.hpp"
#include "database/sqlite.hpp"

namespace {

// The first column of the first row of a query, or -1 when it cannot be read.
long long single_integer(ondalink::db::Connection& connection, const std::string& sql) {
  auto statement = connection.prepare(sql);
  if (!statement || statement->step() != ondalink::db::Statement::Step::Row) return -1;
  return statement->integer(0).value_or(-1);
}

// The table's AUTOINCREMENT counter: a table that never stored a row has no entry.
long long rows_ever_stored(ondalink::db::Connection& connection, const std::string& table) {
  return single_integer(connection,
                        "SELECT COALESCE((SELECT seq FROM sqlite_sequence WHERE name = '" + table + "'), 0)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s FILE\n", argv[0]);
    return 2;
  }
  const std::filesystem::path file = argv[1];
  if (!std::filesystem::exists(file)) {
    std::fprintf(stderr, "%s: no database at %s\n", argv[0], file.c_str());
    return 1;
  }
  auto connection = ondalink::db::open_database(file);
  if (!connection) {
    std::fprintf(stderr, "%s: %s\n", argv[0], connection.error().message.c_str());
    return 1;
  }
  auto check = connection->prepare("PRAGMA integrity_check");
  if (!check || check->step() != ondalink::db::Statement::Step::Row) {
    std::fprintf(stderr, "%s: the integrity check could not run\n", argv[0]);
    return 1;
  }
  const std::string verdict = check->text(0).value_or("?");
  std::printf("integrity %s\n", verdict.c_str());
  std::printf("settings %lld\n", single_integer(*connection, "SELECT COUNT(*) FROM settings"));
  std::printf("schedule %lld %lld\n", single_integer(*connection, "SELECT COUNT(*) FROM eibi"),
              rows_ever_stored(*connection, "eibi"));
  const auto memories = ondalink::db::load_memories(file);
  std::printf("memories %zu %lld\n", memories.size(), rows_ever_stored(*connection, "memories"));
  for (const auto& memory : memories) std::printf("%llu %s\n", static_cast<unsigned long long>(memory.frequency), memory.name.c_str());
  return verdict == "ok" ? 0 : 1;
}
