#pragma once

#include <memory>
#include <string>

#include "net/server/line_session.hpp"
#include "base/unique_fd.hpp"

namespace ondalink::net {

// One accepted client: its socket, its session and the text on its way in and out.
class ClientConnection {
 public:
  ClientConnection(UniqueFd socket, std::unique_ptr<LineSession> session);

  int fd() const { return socket_.get(); }
  // The poll() events to wait for: input until the client asked to leave,
  // room to write while answers wait.
  short wanted_events() const;
  bool closing() const { return closing_; }
  // Asked to leave, and every answer handed to the system.
  bool done() const { return closing_ && output_.empty(); }

  // Reads once and answers the complete lines. False when the client must go:
  // it closed or failed, or sent a line longer than kMaxLineBytes.
  bool receive();
  // Writes what waits, as much as the socket takes now. False when the client
  // must go: the socket failed, or more than kMaxPendingOutput is left unread.
  bool send_pending();
  // Tells the session the client is gone; later calls do nothing.
  void end();

 private:
  bool answer_lines();

  UniqueFd socket_;
  std::unique_ptr<LineSession> session_;
  std::string input_;   // the start of a line whose "\n" has not come yet
  std::string output_;  // answers the socket has not taken yet
  bool closing_ = false;
  bool ended_ = false;
};

}  // namespace ondalink::net
