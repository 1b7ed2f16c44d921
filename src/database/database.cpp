#include "database/database.hpp"

namespace ondalink::db {

namespace {

constexpr std::string_view kSchema[] = {
    "CREATE TABLE IF NOT EXISTS memories (id INTEGER PRIMARY KEY AUTOINCREMENT, category TEXT NOT NULL, "
    "name TEXT NOT NULL, frequency INTEGER NOT NULL, mode TEXT NOT NULL);",
    "CREATE TABLE IF NOT EXISTS eibi (id INTEGER PRIMARY KEY AUTOINCREMENT, frequency INTEGER NOT NULL, "
    "station TEXT NOT NULL, time TEXT NOT NULL, language TEXT NOT NULL, target TEXT NOT NULL, "
    "days TEXT NOT NULL DEFAULT '', start_date TEXT NOT NULL DEFAULT '', stop_date TEXT NOT NULL DEFAULT '');",
    "CREATE INDEX IF NOT EXISTS idx_eibi_freq ON eibi(frequency);",
    "CREATE TABLE IF NOT EXISTS settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);",
};

struct Upgrade {
  std::string_view table;
  std::string_view column;
  std::string_view sql;
};

// Files from before these columns existed get them, old rows taking the defaults.
constexpr Upgrade kUpgrades[] = {
    {"memories", "is_data", "ALTER TABLE memories ADD COLUMN is_data INTEGER DEFAULT 0;"},
    {"memories", "filter", "ALTER TABLE memories ADD COLUMN filter INTEGER DEFAULT 1;"},
    {"memories", "preamp", "ALTER TABLE memories ADD COLUMN preamp INTEGER DEFAULT 0;"},
    // Empty: no restriction, as for a schedule imported before they were kept.
    {"eibi", "days", "ALTER TABLE eibi ADD COLUMN days TEXT NOT NULL DEFAULT '';"},
    {"eibi", "start_date", "ALTER TABLE eibi ADD COLUMN start_date TEXT NOT NULL DEFAULT '';"},
    {"eibi", "stop_date", "ALTER TABLE eibi ADD COLUMN stop_date TEXT NOT NULL DEFAULT '';"},
};

}  // namespace

Result<Connection> open_database(const std::filesystem::path& file, int busy_timeout_ms) {
  auto connection = Connection::open(file);
  if (!connection) return connection;
  // Switched before the busy time-out is set: when another process holds the
  // file locked this fails at once instead of stalling, and the connection is
  // used all the same.
  connection->execute("PRAGMA journal_mode = WAL;");
  connection->set_busy_timeout(busy_timeout_ms);
  return connection;
}

bool column_exists(Connection& connection, std::string_view table, std::string_view column) {
  auto statement = connection.prepare("PRAGMA table_info(" + std::string(table) + ")");
  if (!statement) return false;
  while (statement->step() == Statement::Step::Row) {
    if (statement->text(1) == column) return true;
  }
  return false;
}

std::vector<MemoryEntry> init_database(const std::filesystem::path& file) {
  auto connection = open_database(file);
  if (!connection) return {};

  for (const std::string_view sql : kSchema) connection->execute(sql);
  for (const Upgrade& upgrade : kUpgrades) {
    if (!column_exists(*connection, upgrade.table, upgrade.column)) connection->execute(upgrade.sql);
  }

  auto count = connection->prepare("SELECT COUNT(*) FROM memories");
  if (!count) return {};
  const auto rows = count->step() == Statement::Step::Row ? count->integer(0) : std::nullopt;
  if (!rows || *rows == 0) {
    for (const MemoryFields& memory : seed_memories()) insert_memory(*connection, memory);
  }
  return load_memories(file);
}

}  // namespace ondalink::db
