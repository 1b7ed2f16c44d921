#pragma once

#include <filesystem>
#include <string>

namespace ondalink {

// Where the database lives for a data directory (empty: the working directory's
// memories.db, named relatively as before).
std::filesystem::path database_file_in(const std::filesystem::path& data_directory);

// The status line's first text, or empty for the usual "Prêt (memories.db actif)":
// "Prêt (~/.local/share/ondalink/memories.db actif)" when the data directory is not
// the working directory (under `home`, shown from ~), then the serial-port warning
// if there is one.
std::string start_notice(const std::filesystem::path& data_directory, const std::filesystem::path& working_directory,
                         const std::string& home, const std::string& serial_notice);

}  // namespace ondalink
