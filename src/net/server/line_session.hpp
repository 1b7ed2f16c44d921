#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace ondalink::net {

// One client's conversation with the line server. The server calls it only on
// its own thread.
class LineSession {
 public:
  virtual ~LineSession() = default;
  // A line without its "\n" (a trailing "\r" is left in); returns the text to
  // send back, maybe empty.
  virtual std::string answer(std::string_view line) = 0;
  // True once the client asked to leave: the server closes after the answer is sent.
  virtual bool wants_close() const = 0;
  // The client has gone or is being dropped; called exactly once.
  virtual void end() = 0;
};

// Makes the session of each accepted client; called on the server thread.
using SessionFactory = std::function<std::unique_ptr<LineSession>()>;

}  // namespace ondalink::net
