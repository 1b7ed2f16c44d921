#pragma once

#include <filesystem>

#include "gui/app/state/app.hpp"

namespace ondalink {

// Points the database (and with it info.txt) at the data directory; an empty one
// keeps the working directory.
void place_database(AppServices& services, const std::filesystem::path& data_directory);

// Puts the default CSV backup files in the data directory. Paths the operator has
// made absolute are left alone; an empty directory changes nothing.
void place_backups(App& app, const std::filesystem::path& data_directory);

}  // namespace ondalink
