#pragma once

#include <filesystem>

#include "app/app.hpp"

namespace ondalink {

// Points the database (and with it info.txt and the CSV backups named without a
// folder) at the data directory; an empty one keeps the working directory.
void place_database(AppServices& services, const std::filesystem::path& data_directory);

}  // namespace ondalink
