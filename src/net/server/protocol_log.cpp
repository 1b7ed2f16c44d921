/*
 * Passes log records from the threads that make them to one writer thread, so that callers do not
 * wait for the file. record() formats, queue() appends to a bounded string under the mutex, and
 * write_out() swaps that string out and writes it with the mutex released. Two batch counters let
 * flush() wait for the writer, and the destructor lets it drain the queue before joining it.
 */
#include "net/server/protocol_log.hpp"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <exception>
#include <system_error>
#include <utility>

#include "base/version.hpp"
#include "net/server/protocol_log_format.hpp"

namespace ondalink::net {

namespace {

std::string opening_comment() {
  const std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char date[32];
  std::strftime(date, sizeof date, "%Y-%m-%d %H:%M:%S UTC", &utc);
  // The leading '#' makes parse_log_record() pass over this line.
  return "# ondalink " + std::string(kProgramVersion) + ", rigctl log opened " + date + "\n";
}

}  // namespace

ProtocolLog::Opened ProtocolLog::open(const std::string& path) {
  // Non-blocking only while opening, so that a FIFO nobody reads fails at once
  // rather than hold the program up; no terminal named here becomes ours.
  UniqueFd file(::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600));
  if (!file.valid()) return {nullptr, "rigctl log " + path + ": " + std::generic_category().message(errno)};
  const int flags = ::fcntl(file.get(), F_GETFL);
  if (flags >= 0) ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK);
  std::shared_ptr<ProtocolLog> log(new ProtocolLog(std::move(file)));
  // The constructor swallows a failure to start the thread, so this is where it shows; without a
  // writer, queued records would stay in memory.
  if (!log->writer_.joinable()) return {nullptr, "rigctl log " + path + ": no thread to write it"};
  log->queue(opening_comment(), 1);
  return {std::move(log), {}};
}

ProtocolLog::ProtocolLog(UniqueFd file) : file_(std::move(file)) {
  try {
    // The thread uses the other members at once, so writer_ is declared last and they are all
    // initialised by now.
    writer_ = std::thread([this] { write_out(); });
  } catch (const std::exception&) {
    // open() reports it: the log is not used.
  }
}

ProtocolLog::~ProtocolLog() {
  {
    // Set under the mutex, or the writer could test its condition, miss the change and then sleep
    // through the notification.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_one();
  if (writer_.joinable()) writer_.join();
}

void ProtocolLog::record(std::uint32_t client, char mark, std::string_view text) {
  const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
  std::string lines;
  std::size_t count = 0;
  // The test comes last so that empty text still makes one record. "a\nb\n" makes two, as nothing
  // is left after the final "\n".
  do {
    const auto end = text.find('\n');
    lines += format_log_record(seconds, client, mark, text.substr(0, end));
    ++count;
    text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
  } while (!text.empty());
  queue(std::move(lines), count);
}

void ProtocolLog::queue(std::string&& lines, std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    // A batch is dropped whole, never cut, so the file gets no half records from here; count is in
    // records because the loss is reported that way.
    if (queued_.size() + lines.size() > kMaxQueuedBytes) {
      dropped_ += count;
      return;
    }
    if (queued_.empty()) {
      queued_ = std::move(lines);
    } else {
      queued_ += lines;
    }
    ++queued_batches_;
  }
  wake_.notify_one();
}

void ProtocolLog::flush() {
  std::unique_lock lock(mutex_);
  // Taken once, so records queued by others during the wait do not prolong it.
  const std::uint64_t wanted = queued_batches_;
  written_.wait(lock, [&] { return written_batches_ >= wanted || !writer_.joinable(); });
}

void ProtocolLog::write_out() {
  // Named for whoever looks at the process's threads (top -H, /proc).
  pthread_setname_np(pthread_self(), "ondalink-log");
  std::string batch;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stopping_ || !queued_.empty() || dropped_ > 0; });
    // Stopping alone does not end the loop: whatever is still queued or counted as dropped is
    // written first.
    if (queued_.empty() && dropped_ == 0) return;  // stopping, and all written
    batch.clear();
    std::swap(batch, queued_);
    // Read under the same lock as the swap, so it covers exactly the batches taken so far.
    const std::uint64_t batches = queued_batches_;
    const std::size_t dropped = std::exchange(dropped_, 0);
    lock.unlock();
    if (dropped > 0) batch += "# " + std::to_string(dropped) + " records lost: the file fell behind\n";
    write_all(batch);
    lock.lock();
    // Advanced even if the write failed, otherwise flush() would wait for ever on a full disk.
    written_batches_ = batches;
    written_.notify_all();
  }
}

void ProtocolLog::write_all(std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(file_.get(), text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    // A full disk or a failing file loses these records; the program goes on.
    if (count <= 0) return;
    // write() may take only part of the text; the loop goes on with the rest.
    text.remove_prefix(static_cast<std::size_t>(count));
  }
}

}  // namespace ondalink::net
