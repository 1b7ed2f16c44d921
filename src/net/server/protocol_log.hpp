#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "base/unique_fd.hpp"

namespace ondalink::net {

// What the sharing server's clients sent and what they were answered, appended
// to a file the operator names, in the records of protocol_log_format.hpp. A
// diagnostic: the server thread only formats a record and queues it, a thread of
// the log's own ("ondalink-log") writes. Should the file fall behind by more than
// kMaxQueuedBytes, later records are dropped and a comment says how many.
class ProtocolLog {
 public:
  static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;

  struct Opened {
    std::shared_ptr<ProtocolLog> log;  // none when the file could not be opened
    std::string error;                 // why, naming the file
  };
  // Opens (creates with mode 0600 if missing) the file for appending and writes
  // a comment with the date and the version; the seconds of the records count from here.
  static Opened open(const std::string& path);

  ProtocolLog(const ProtocolLog&) = delete;
  ProtocolLog& operator=(const ProtocolLog&) = delete;
  // Writes what is queued, then closes the file.
  ~ProtocolLog();

  // A number for a client that just came: 1, 2, 3... from any thread.
  std::uint32_t new_client() { return ++clients_; }
  // Queues one record per line of `text` (the last line's "\n" may be missing);
  // empty text makes one record without text. Safe from any thread.
  void record(std::uint32_t client, char mark, std::string_view text);
  // Waits until everything queued so far has been handed to the file.
  void flush();

 private:
  using Clock = std::chrono::steady_clock;
  explicit ProtocolLog(UniqueFd file);
  void queue(std::string&& lines, std::size_t count);
  void write_out();
  void write_all(std::string_view text);

  UniqueFd file_;
  const Clock::time_point start_ = Clock::now();
  std::atomic<std::uint32_t> clients_{0};
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::string queued_;
  std::size_t dropped_ = 0;
  std::uint64_t queued_batches_ = 0;   // batches handed to queued_
  std::uint64_t written_batches_ = 0;  // of which this many are in the file
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace ondalink::net
