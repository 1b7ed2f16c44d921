#pragma once

// A scratch directory for the benchmarks' database files.
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace ondalink::bench {

// A fresh directory under the temporary directory, removed with its contents.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    std::string name = (std::filesystem::temp_directory_path() / "ondalink-bench-XXXXXX").string();
    if (!::mkdtemp(name.data())) {
      std::fprintf(stderr, "cannot create %s\n", name.c_str());
      std::exit(1);
    }
    path_ = name;
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  std::filesystem::path file(const char* name) const { return path_ / name; }
  std::filesystem::path database() const { return file("memories.db"); }

 private:
  std::filesystem::path path_;
};

}  // namespace ondalink::bench
