/*
 * Chooses the first status text: where the database is when the data directory is not the working
 * one, joined to a serial-port warning if there is one.
 */
#include "main/start_notice.hpp"

#include <system_error>

#include "database/database.hpp"

namespace ondalink {

std::filesystem::path database_file_in(const std::filesystem::path& data_directory) {
  if (data_directory.empty()) return db::kDatabaseFileName;
  return data_directory / db::kDatabaseFileName;
}

namespace {

// The path from ~ when it lies under the home directory: the status line is one line.
std::string shown_path(const std::filesystem::path& path, const std::string& home) {
  if (home.empty() || home == "/") return path.string();
  // Works on the names alone, without the disk: with home /home/a, /home/a/x gives x, while
  // /home/b gives ../b and is shown whole.
  const std::filesystem::path relative = path.lexically_relative(home);
  if (relative.empty() || *relative.begin() == "..") return path.string();
  return (std::filesystem::path("~") / relative).string();
}

}  // namespace

std::string start_notice(const std::filesystem::path& data_directory, const std::filesystem::path& working_directory,
                         const std::string& home, const std::string& serial_notice) {
  std::error_code error;
  // With an error code, equivalent() returns false instead of throwing, so a directory that cannot
  // be examined counts as elsewhere.
  const bool elsewhere =
      !data_directory.empty() && !std::filesystem::equivalent(data_directory, working_directory, error);
  std::string notice;
  if (elsewhere) notice = "Prêt (" + shown_path(database_file_in(data_directory), home) + " actif)";
  if (!serial_notice.empty()) {
    if (!notice.empty()) notice += " — ";
    notice += serial_notice;
  }
  return notice;
}

}  // namespace ondalink
