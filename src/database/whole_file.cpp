/*
 * Reads a regular file whole into memory, and replaces a file by filling a temporary one in the
 * same directory and renaming it over the target. A replacement goes through create_beside,
 * write_all and rename_over in that order, and an early return after the first step leaves the
 * TemporaryFile destructor to close and delete the partial file. Errors name the caller's path,
 * not the temporary one.
 */
#include "database/whole_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <system_error>
#include <utility>

#include "base/unique_fd.hpp"
#include "database/file_error_text.hpp"

namespace ondalink::db {

namespace {

Error file_error(const std::filesystem::path& path, int error_number) {
  return Error{error_number, file_error_text(path, error_number)};
}


// A file being written beside its target; removed unless it was renamed over it.
class TemporaryFile {
 public:
  static Result<TemporaryFile> create_beside(const std::filesystem::path& target) {
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    // Starts as EEXIST so that the loop is entered. Only a name collision is tried again, up to
    // 100 names; any other error ends the loop and is returned.
    int error_number = EEXIST;
    for (int attempt = 0; attempt < 100 && error_number == EEXIST; ++attempt) {
      // The suffix joins the file name itself: "a.csv" in process 412 gives
      // "a.csv.tmp-412-<stamp>-0". Staying in the target's directory matters because rename cannot
      // cross file systems.
      std::filesystem::path path = target;
      path += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(stamp) + "-" +
              std::to_string(counter.fetch_add(1));
      // 0666 so the umask decides, as for any file the program creates.
      const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      // O_EXCL means an opened file is one this call created, so the destructor may delete it.
      if (fd >= 0) return TemporaryFile(std::move(path), fd);
      error_number = errno;
    }
    return file_error(target, error_number);
  }

  // The source is left with an empty path and -1, so its destructor neither closes nor deletes
  // what now belongs to the new object.
  TemporaryFile(TemporaryFile&& other) noexcept
      : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)) {}
  TemporaryFile& operator=(TemporaryFile&&) = delete;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;
  ~TemporaryFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!path_.empty()) ::unlink(path_.c_str());
  }

  Result<std::monostate> write_all(std::string_view content, const std::filesystem::path& target) {
    while (!content.empty()) {
      const ssize_t written = ::write(fd_, content.data(), content.size());
      if (written < 0 && errno == EINTR) continue;
      if (written < 0) return file_error(target, errno);
      // A write may take fewer bytes than asked: 4 taken out of 10 leave 6 for the next pass.
      content.remove_prefix(static_cast<std::size_t>(written));
    }
    return std::monostate{};
  }

  // Flushes, closes and renames over the target; the file is then no longer ours to remove.
  Result<std::monostate> rename_over(const std::filesystem::path& target) {
    // Flushed before the rename, so that a crash cannot leave the target's name on content that
    // never reached the disk.
    if (::fsync(fd_) != 0) return file_error(target, errno);
    // fd_ becomes -1 whatever close returns: a second close in the destructor could hit a
    // descriptor number already reused elsewhere.
    const int closed = ::close(std::exchange(fd_, -1));
    if (closed != 0) return file_error(target, errno);
    if (::rename(path_.c_str(), target.c_str()) != 0) return file_error(target, errno);
    path_.clear();
    return std::monostate{};
  }

 private:
  TemporaryFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

  std::filesystem::path path_;
  int fd_;
};

}  // namespace

Result<std::string> read_whole_file(const std::filesystem::path& path) {
  // Non-blocking so that opening a FIFO nobody writes to, or a serial port, returns
  // at once; only a regular file goes further, so the reads below always end.
  UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.valid()) return file_error(path, errno);
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) return file_error(path, errno);
  if (S_ISDIR(status.st_mode)) return file_error(path, EISDIR);
  if (!S_ISREG(status.st_mode)) return Error{EINVAL, file_problem_text(path, "pas un fichier ordinaire")};
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return file_error(path, errno);

  std::string content;
  // The size is only a hint for the allocation. The loop reads until end of file, so a file that
  // grows meanwhile is still read to its end.
  if (status.st_size > 0) content.reserve(static_cast<std::size_t>(status.st_size));
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t count = ::read(file.get(), buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return file_error(path, errno);
    if (count == 0) break;
    content.append(buffer, static_cast<std::size_t>(count));
  }
  return content;
}

Result<std::monostate> replace_whole_file(const std::filesystem::path& path, std::string_view content) {
  auto file = TemporaryFile::create_beside(path);
  if (!file) return file.error();
  if (auto written = file->write_all(content, path); !written) return written;
  return file->rename_over(path);
}

}  // namespace ondalink::db
