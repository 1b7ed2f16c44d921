#include "comm/command_queue.hpp"

#include <algorithm>
#include <variant>

namespace ondalink {

namespace {

// Commands after which a waiting command of the same kind must not be merged,
// because they change the VFO it acts on or end the intake.
bool is_barrier(const RadioCommand& command) {
  return std::holds_alternative<cmd::SelectVfo>(command) || std::holds_alternative<cmd::SwapVfo>(command) ||
         std::holds_alternative<cmd::EqualizeVfo>(command) || std::holds_alternative<cmd::Disconnect>(command);
}

// Commands that set an absolute value: only the latest one of a kind matters.
bool sets_a_value(const RadioCommand& command) { return !is_barrier(command); }

}  // namespace

bool is_unkey(const RadioCommand& command) {
  const auto* ptt = std::get_if<cmd::SetPtt>(&command);
  return ptt && !ptt->on;
}

void CommandQueue::push(RadioCommand command) {
  if (is_unkey(command)) {
    std::erase_if(queue_, [](const RadioCommand& c) {
      return std::holds_alternative<cmd::SetPtt>(c) || std::holds_alternative<cmd::SendMorse>(c);
    });
    queue_.push_front(std::move(command));
    return;
  }
  if (sets_a_value(command)) {
    for (auto it = queue_.rbegin(); it != queue_.rend(); ++it) {
      if (is_barrier(*it)) break;
      if (same_kind(*it, command) && !is_unkey(*it)) {
        *it = std::move(command);
        return;
      }
    }
  }
  queue_.push_back(std::move(command));
}

bool CommandQueue::unkey_first() const { return !queue_.empty() && is_unkey(queue_.front()); }

bool CommandQueue::supersedes(const RadioCommand& command) const {
  if (!sets_a_value(command)) return false;
  for (const RadioCommand& waiting : queue_) {
    if (is_barrier(waiting)) return false;
    if (same_kind(waiting, command)) return true;
  }
  return false;
}

std::optional<RadioCommand> CommandQueue::pop() {
  if (queue_.empty()) return std::nullopt;
  std::optional<RadioCommand> front(std::move(queue_.front()));
  queue_.pop_front();
  return front;
}

}  // namespace ondalink
