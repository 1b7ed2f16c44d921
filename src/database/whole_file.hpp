#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "database/result.hpp"

namespace ondalink::db {

// File operations of the backups. A failure carries errno and a text naming the
// file and what went wrong, in French with the system's description after it
// ("eibi_backup.csv : fichier ou dossier introuvable (No such file or directory)").

// The whole content of a regular file. Anything else (a FIFO, a device) is refused
// without waiting or reading: "eibi_backup.csv : pas un fichier ordinaire", EINVAL;
// a directory fails with EISDIR.
Result<std::string> read_whole_file(const std::filesystem::path& path);

// Writes the content to a new file beside `path`, flushed to disk, and renames it
// over `path` only once it is complete, so a failure leaves whatever `path` held.
Result<std::monostate> replace_whole_file(const std::filesystem::path& path, std::string_view content);

}  // namespace ondalink::db
