#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "database/database.hpp"

namespace ondalink::db {

using SettingRow = std::pair<std::string, std::string>;

// Every readable key/value row of the settings table. Rows that cannot be read
// as text are left out; a database that cannot be read gives an empty map.
std::map<std::string, std::string> read_settings(const std::filesystem::path& file);
// The same, failing when the database cannot be read or the read stops part-way.
Result<std::map<std::string, std::string>> read_settings_or_error(const std::filesystem::path& file);

// Writes every row in one transaction, replacing earlier values: all of them or none.
Result<std::monostate> write_settings(const std::filesystem::path& file, const std::vector<SettingRow>& rows,
                                      int busy_timeout_ms = kBusyTimeoutMs);

}  // namespace ondalink::db
