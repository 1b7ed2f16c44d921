/*
 * Makes, hands over and deletes temporary directories for tests, and reads files back. A non-empty
 * path means ownership: moves empty the source, and removal skips an empty path, so one object
 * deletes each directory.
 */
#include "support/scratch_directory.hpp"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

namespace ondalink::test_support {

Outcome<ScratchDirectory> ScratchDirectory::create() {
  std::error_code error;
  const std::filesystem::path base = std::filesystem::temp_directory_path(error);
  if (error) return Failure{"no temporary directory: " + error.message()};
  // mkdtemp replaces the six X characters in place, so on success this same string holds the real
  // path.
  std::string name_template = (base / "ondalink-test-XXXXXX").string();
  if (!::mkdtemp(name_template.data())) {
    return Failure{"cannot create " + name_template + ": " + std::strerror(errno)};
  }
  return ScratchDirectory(name_template);
}

ScratchDirectory::ScratchDirectory(ScratchDirectory&& other) noexcept
    : path_(std::exchange(other.path_, {})) {}

ScratchDirectory& ScratchDirectory::operator=(ScratchDirectory&& other) noexcept {
  if (this != &other) {
    // The directory held so far is deleted before the new one is adopted; without the self-check,
    // self-assignment would delete its own directory.
    remove();
    path_ = std::exchange(other.path_, {});
  }
  return *this;
}

ScratchDirectory::~ScratchDirectory() { remove(); }

std::filesystem::path ScratchDirectory::subdirectory(const std::string& name) const {
  std::filesystem::path sub = path_ / name;
  std::error_code ignored;
  std::filesystem::create_directories(sub, ignored);
  return sub;
}

void ScratchDirectory::remove() {
  if (path_.empty()) return;
  std::error_code ignored;
  // The error code overload keeps this from throwing on file system errors, as it also runs in the
  // destructor.
  std::filesystem::remove_all(path_, ignored);
  path_.clear();
}

std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace ondalink::test_support
