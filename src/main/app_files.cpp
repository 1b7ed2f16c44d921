#include "main/app_files.hpp"

#include <string>

#include "main/start_notice.hpp"

namespace ondalink {

namespace {

void place(std::string& backup_path, const std::filesystem::path& data_directory) {
  if (std::filesystem::path(backup_path).is_absolute()) return;
  backup_path = (data_directory / backup_path).string();
}

}  // namespace

void place_database(AppServices& services, const std::filesystem::path& data_directory) {
  services.database = database_file_in(data_directory);
}

void place_backups(App& app, const std::filesystem::path& data_directory) {
  if (data_directory.empty()) return;
  place(app.settings_csv_path, data_directory);
  place(app.memories_csv_path, data_directory);
  place(app.eibi_csv_path, data_directory);
}

}  // namespace ondalink
