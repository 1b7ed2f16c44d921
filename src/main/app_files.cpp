/*
 * Sets the services' database path to the one database_file_in() derives from the data directory.
 */
#include "main/app_files.hpp"

#include <string>

#include "main/start_notice.hpp"

namespace ondalink {

void place_database(AppServices& services, const std::filesystem::path& data_directory) {
  services.database = database_file_in(data_directory);
}

}  // namespace ondalink
