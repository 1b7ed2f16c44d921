#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ondalink {

// The --data-dir value that stands for the desktop's per-user data directory.
inline constexpr std::string_view kXdgDataDirKeyword = "xdg";

// The environment variables that locate the per-user data directory.
struct DataHomeEnvironment {
  std::optional<std::string> xdg_data_home;
  std::optional<std::string> home;

  static DataHomeEnvironment of_process();
};

// Where the program keeps its files, or why it cannot.
struct DataDirectory {
  std::filesystem::path path;  // absolute; empty for the working directory
  std::string error;           // "cannot create the data directory /x: Permission denied"
};

// The directory --data-dir names (none: the working directory, untouched).
// "xdg" is $XDG_DATA_HOME/ondalink when that variable holds an absolute path, else
// $HOME/.local/share/ondalink; a relative directory is taken from `working_directory`.
// A named directory is created when missing and must be writable: otherwise the
// error says why, and the caller must not fall back to another place.
DataDirectory choose_data_directory(const std::optional<std::string>& data_dir_option,
                                    const DataHomeEnvironment& environment,
                                    const std::filesystem::path& working_directory);

}  // namespace ondalink
