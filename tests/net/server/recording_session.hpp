#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/server/line_session.hpp"

namespace ondalink::net::test {

// Answers of the recording session, by line.
inline constexpr std::size_t kBigAnswerBytes = 256 * 1024;
// "quit"   -> "bye\n", then wants_close()
// "silent" -> nothing
// "big"    -> kBigAnswerBytes of 'x' and "\n"
// "throw"  -> throws
// other    -> "echo:" + line + "\n"

// What the sessions of a server saw, in the order the server made them; read
// from the test thread while the server thread writes.
class SessionLog {
 public:
  std::size_t session_count() const;
  std::vector<std::string> lines(std::size_t session) const;
  int end_calls(std::size_t session) const;
  bool ended(std::size_t session) const { return end_calls(session) > 0; }

 private:
  friend class RecordingSession;
  friend SessionFactory recording_sessions(const std::shared_ptr<SessionLog>& log);
  struct Record {
    std::vector<std::string> lines;
    int end_calls = 0;
  };

  mutable std::mutex mutex_;
  std::vector<Record> records_;
};

// Makes recording sessions that write to the log.
SessionFactory recording_sessions(const std::shared_ptr<SessionLog>& log);

class RecordingSession : public LineSession {
 public:
  RecordingSession(std::shared_ptr<SessionLog> log, std::size_t index) : log_(std::move(log)), index_(index) {}

  std::string answer(std::string_view line) override;
  bool wants_close() const override { return quitting_; }
  void end() override;

 private:
  std::shared_ptr<SessionLog> log_;
  std::size_t index_;
  bool quitting_ = false;
};

}  // namespace ondalink::net::test
