#pragma once

#include <deque>
#include <optional>

#include "radio/radio_command.hpp"

namespace ondalink {

// The commands a link worker has taken from the interface and not yet written.
// Two rules keep the line responsive whatever the operator does:
//  - an unkey goes out before anything else, and cancels any key or keyer text still waiting;
//  - a command that sets a value replaces a waiting one of the same kind, so a fast
//    wheel, knob or fader never builds a backlog behind which an unkey would wait.
// VFO selection, swap and copy change what the following commands act on: nothing
// is merged across them, nor across a Disconnect.
class CommandQueue {
 public:
  void push(RadioCommand command);
  std::optional<RadioCommand> pop();
  bool empty() const { return queue_.empty(); }
  std::size_t size() const { return queue_.size(); }
  // Whether an unkey is the next to go out.
  bool unkey_first() const;
  // Whether a command waiting would replace `command`, had it still been waiting: one
  // of the same kind, before anything that changes what it acts on.
  bool supersedes(const RadioCommand& command) const;

 private:
  std::deque<RadioCommand> queue_;
};

bool is_unkey(const RadioCommand& command);

}  // namespace ondalink
