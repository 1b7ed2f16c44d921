/*
 * Resolves the data directory in three steps: pick a path from the option or the environment, make
 * it absolute and tidy, then create it and test that it can be written. The environment and the
 * working directory come in as arguments, so the choice itself reads no process state. Each
 * failure returns through failure(), which leaves the path empty and fills the error.
 */
#include "main/data_directory.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace ondalink {

namespace {

std::optional<std::string> variable(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

DataDirectory failure(std::string text) { return {{}, std::move(text)}; }

// $XDG_DATA_HOME/ondalink; relative or empty values are ignored, as the XDG base
// directory rules say.
std::optional<std::filesystem::path> xdg_data_directory(const DataHomeEnvironment& environment) {
  // An empty path is not absolute, so this one test turns away both the empty and the relative
  // value and falls through to HOME.
  if (environment.xdg_data_home && std::filesystem::path(*environment.xdg_data_home).is_absolute()) {
    return std::filesystem::path(*environment.xdg_data_home) / "ondalink";
  }
  if (environment.home && !environment.home->empty()) {
    return std::filesystem::path(*environment.home) / ".local" / "share" / "ondalink";
  }
  return std::nullopt;
}

}  // namespace

DataHomeEnvironment DataHomeEnvironment::of_process() { return {variable("XDG_DATA_HOME"), variable("HOME")}; }

DataDirectory choose_data_directory(const std::optional<std::string>& data_dir_option,
                                    const DataHomeEnvironment& environment,
                                    const std::filesystem::path& working_directory) {
  if (!data_dir_option) return {};

  std::filesystem::path directory;
  if (*data_dir_option == kXdgDataDirKeyword) {
    const auto xdg = xdg_data_directory(environment);
    if (!xdg) return failure("--data-dir xdg: neither XDG_DATA_HOME nor HOME is set");
    directory = *xdg;
  } else {
    directory = *data_dir_option;
  }
  // Joining with an absolute path yields that path alone, so absolute choices pass through. From
  // /home/u, "logs/../data/" becomes "/home/u/data/", and the step below drops the last separator.
  directory = (working_directory / directory).lexically_normal();
  // "dir/" and "dir" are the same directory; the trailing separator would show in texts.
  if (!directory.has_filename() && directory.has_parent_path() && directory != directory.root_path()) {
    directory = directory.parent_path();
  }

  std::error_code error;
  std::filesystem::create_directories(directory, error);
  if (error) return failure("cannot create the data directory " + directory.string() + ": " + error.message());
  // create_directories also succeeds on a directory that already exists, so permission is tested
  // apart; adding files needs both write and search rights.
  if (::access(directory.c_str(), W_OK | X_OK) != 0) {
    return failure("cannot write in the data directory " + directory.string() + ": " + std::strerror(errno));
  }
  return {directory, {}};
}

}  // namespace ondalink
