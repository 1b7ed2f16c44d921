#pragma once

#include <filesystem>
#include <string>

#include "support/outcome.hpp"

namespace ondalink::test_support {

// A fresh directory under the system's temporary directory, removed with its
// contents when the object goes away.
class ScratchDirectory {
 public:
  static Outcome<ScratchDirectory> create();

  ScratchDirectory(ScratchDirectory&& other) noexcept;
  ScratchDirectory& operator=(ScratchDirectory&& other) noexcept;
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  ~ScratchDirectory();

  const std::filesystem::path& path() const { return path_; }
  // Creates (if needed) and returns a subdirectory.
  std::filesystem::path subdirectory(const std::string& name) const;

 private:
  explicit ScratchDirectory(std::filesystem::path path) : path_(std::move(path)) {}
  void remove();

  std::filesystem::path path_;
};

// The whole content of a file; empty when it cannot be read.
std::string read_text_file(const std::filesystem::path& path);

}  // namespace ondalink::test_support
