#pragma once

#include <cstdint>
#include <memory>

#include "net/server/line_session.hpp"
#include "net/server/protocol_log.hpp"

namespace ondalink::net {

// A session whose client's lines and answers also go to the protocol log,
// under a number of its own; it comes and goes in the log with the session.
class LoggedSession final : public LineSession {
 public:
  LoggedSession(std::unique_ptr<LineSession> session, std::shared_ptr<ProtocolLog> log);

  std::string answer(std::string_view line) override;
  bool wants_close() const override { return session_->wants_close(); }
  void end() override;

 private:
  std::unique_ptr<LineSession> session_;
  std::shared_ptr<ProtocolLog> log_;
  std::uint32_t client_;
};

// The sessions `factory` makes, logged; `factory` itself when there is no log.
SessionFactory logged_sessions(SessionFactory factory, std::shared_ptr<ProtocolLog> log);

}  // namespace ondalink::net
