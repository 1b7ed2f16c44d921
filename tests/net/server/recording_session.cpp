/*
 * Gives the server tests a session whose answer depends on the line, and a log of what each
 * session was given. The factory adds a record and hands its index to the new session, which
 * writes there under the log's mutex while the test reads copies.
 */
#include "recording_session.hpp"

#include <stdexcept>

namespace ondalink::net::test {

std::size_t SessionLog::session_count() const {
  std::lock_guard lock(mutex_);
  return records_.size();
}

std::vector<std::string> SessionLog::lines(std::size_t session) const {
  std::lock_guard lock(mutex_);
  // A session not made yet gives an empty result, so a test may ask early.
  return session < records_.size() ? records_[session].lines : std::vector<std::string>{};
}

int SessionLog::end_calls(std::size_t session) const {
  std::lock_guard lock(mutex_);
  return session < records_.size() ? records_[session].end_calls : 0;
}

SessionFactory recording_sessions(const std::shared_ptr<SessionLog>& log) {
  return [log]() -> std::unique_ptr<LineSession> {
    std::size_t index = 0;
    {
      std::lock_guard lock(log->mutex_);
      // An index stays right when the list grows, where a reference could be left dangling.
      index = log->records_.size();
      log->records_.emplace_back();
    }
    return std::make_unique<RecordingSession>(log, index);
  };
}

std::string RecordingSession::answer(std::string_view line) {
  {
    std::lock_guard lock(log_->mutex_);
    // Recorded before the answer is chosen, so even "throw" is on record.
    log_->records_[index_].lines.emplace_back(line);
  }
  if (line == "quit") {
    quitting_ = true;
    return "bye\n";
  }
  if (line == "silent") return {};
  if (line == "big") {
    std::string big(kBigAnswerBytes, 'x');
    big += '\n';
    return big;
  }
  if (line == "throw") throw std::runtime_error("session failure");
  return "echo:" + std::string(line) + "\n";
}

void RecordingSession::end() {
  std::lock_guard lock(log_->mutex_);
  // A count, not a flag, so a second call shows.
  ++log_->records_[index_].end_calls;
}

}  // namespace ondalink::net::test
