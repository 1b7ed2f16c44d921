// Prepares a working directory for the program: creates its database there, as
// the program itself would, and stores the given settings in it.
// Usage: store_settings DIRECTORY KEY=VALUE...   Exit status: 0 stored, 1 not, 2 usage.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "database/settings_store.hpp"

int main(int argc, char** argv) {
  std::vector<ondalink::db::SettingRow> rows;
  for (int i = 2; i < argc; ++i) {
    const std::string argument = argv[i];
    const auto equals = argument.find('=');
    if (equals == std::string::npos || equals == 0) {
      rows.clear();
      break;
    }
    rows.emplace_back(argument.substr(0, equals), argument.substr(equals + 1));
  }
  if (argc < 3 || rows.empty()) {
    std::fprintf(stderr, "usage: %s DIRECTORY KEY=VALUE...\n", argv[0]);
    return 2;
  }

  const std::filesystem::path database = std::filesystem::path(argv[1]) / ondalink::db::kDatabaseFileName;
  ondalink::db::init_database(database);
  const auto written = ondalink::db::write_settings(database, rows);
  if (!written) {
    std::fprintf(stderr, "%s: cannot write the settings to %s: %s\n", argv[0], database.c_str(),
                 written.error().message.c_str());
    return 1;
  }
  return 0;
}
