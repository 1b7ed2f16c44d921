// Looks at a program's database as a soak leaves it: SQLite's integrity check and
// the memories it holds. Prints "integrity ok", then "memories N", then one line
// per memory: its frequency in hertz and its name.
// Usage: check_database FILE   Exit status: 0 the file is sound, 1 not, 2 usage.
#include <cstdio>
#include <filesystem>
#include <string>

#include "database/database.hpp"
#include "database/memory_store.hpp"
#include "database/sqlite.hpp"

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
  const auto memories = ondalink::db::load_memories(file);
  std::printf("memories %zu\n", memories.size());
  for (const auto& memory : memories) std::printf("%llu %s\n", static_cast<unsigned long long>(memory.frequency), memory.name.c_str());
  return verdict == "ok" ? 0 : 1;
}
