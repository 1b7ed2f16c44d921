#pragma once

#include <filesystem>
#include <string_view>
#include <vector>

#include "database/memory_store.hpp"
#include "database/sqlite.hpp"

namespace ondalink::db {

// Memories, settings and the broadcast schedule live in this file of the working directory.
inline constexpr std::string_view kDatabaseFileName = "memories.db";

// How long a statement waits for another connection's lock before it fails.
inline constexpr int kBusyTimeoutMs = 5000;

// A fresh connection to the database file, in write-ahead-log mode, with the
// busy time-out set. Every operation opens its own and closes it when done.
Result<Connection> open_database(const std::filesystem::path& file, int busy_timeout_ms = kBusyTimeoutMs);

// Whether the memories table has a column of this name.
bool column_exists(Connection& connection, std::string_view table, std::string_view column);

// Makes the schema ready (creating, upgrading, seeding the built-in memories
// whenever the memories table is empty) and returns the memories list. Never
// fails: a database that cannot be used gives an empty list.
std::vector<MemoryEntry> init_database(const std::filesystem::path& file);

}  // namespace ondalink::db
