/*
 * Wraps a session so that its traffic is copied to a shared protocol log while the inner session
 * does the work. The line is recorded before the inner session sees it, which keeps question and
 * answer in order.
 */
#include "net/server/logged_session.hpp"

#include <utility>

#include "net/server/protocol_log_format.hpp"

namespace ondalink::net {

// The client number is taken from the member log_, since the parameter has been moved from; log_
// must therefore stay declared before client_.
LoggedSession::LoggedSession(std::unique_ptr<LineSession> session, std::shared_ptr<ProtocolLog> log)
    : session_(std::move(session)), log_(std::move(log)), client_(log_->new_client()) {
  log_->record(client_, kClientCameMark, {});
}

std::string LoggedSession::answer(std::string_view line) {
  log_->record(client_, kClientLineMark, line);
  std::string answer = session_->answer(line);
  if (!answer.empty()) log_->record(client_, kAnswerLineMark, answer);
  return answer;
}

void LoggedSession::end() {
  session_->end();
  log_->record(client_, kClientWentMark, {});
}

SessionFactory logged_sessions(SessionFactory factory, std::shared_ptr<ProtocolLog> log) {
  if (!log || !factory) return factory;
  return [factory = std::move(factory), log = std::move(log)]() -> std::unique_ptr<LineSession> {
    auto session = factory();
    if (!session) return nullptr;
    return std::make_unique<LoggedSession>(std::move(session), log);
  };
}

}  // namespace ondalink::net
