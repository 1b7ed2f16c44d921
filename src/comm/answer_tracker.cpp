/*
 * Weighs the radio's answers against what was expected, giving no verdict while too little has
 * been heard.
 */
#include "comm/answer_tracker.hpp"

#include "comm/command_answers.hpp"

namespace ondalink {

std::optional<bool> AnswerTracker::command_carried_out(std::size_t expected) const {
  // Refusals count as answers too: one of each settles two expected, as false.
  if (acknowledgments_ + refusals_ < expected) return std::nullopt;
  return refusals_ == 0;
}

void AnswerTracker::await_reading(const RadioEvent& expected) {
  // An earlier reading must not answer the new expectation.
  reading_heard_.reset();
  reading_awaited_ = expected;
}

void AnswerTracker::take_reading(const RadioEvent& reading) {
  if (reading_awaited_ && same_kind(*reading_awaited_, reading)) reading_heard_ = reading;
}

std::optional<bool> AnswerTracker::reading_matches() const {
  if (!reading_heard_ || !reading_awaited_) return std::nullopt;
  return civ::reading_matches(*reading_heard_, *reading_awaited_);
}

bool AnswerTracker::frequency_reading_agrees(std::uint64_t hz) {
  // A new frequency is believed only when read twice running; a different one replaces the doubt.
  if (hz == frequency_shown_ || hz == frequency_doubted_) {
    frequency_doubted_.reset();
    return true;
  }
  frequency_doubted_ = hz;
  return false;
}

}  // namespace ondalink
