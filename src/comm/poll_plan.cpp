#include "comm/poll_plan.hpp"

namespace ondalink {

PollPlan::PollPlan(const LinkTiming& timing, Time start)
    : timing_(timing), meter_time_(start), status_time_(start), rotation_time_(start), tuning_time_(start) {}

DuePolls PollPlan::take_due(Time now, bool transmitting) {
  DuePolls due;
  const bool meter_due = now - meter_time_ >= meter_interval(transmitting);
  const bool status_due = now - status_time_ >= timing_.status_interval;
  const auto add_status = [&] {
    due.add(civ::Poll::TransmitStatus);
    status_time_ = now;
  };
  if (transmitting) {
    if (meter_due) {
      due.add(kTransmitMeterRotation[transmit_meter_index_]);
      transmit_meter_index_ = (transmit_meter_index_ + 1) % kTransmitMeterRotation.size();
      meter_time_ = now;
    }
    if (status_due) add_status();
  } else {
    if (meter_due) {
      due.add(civ::Poll::SMeter);
      meter_time_ = now;
    }
    if (status_due) add_status();
    if (now - tuning_time_ >= timing_.tuning_interval) {
      due.add(civ::Poll::Frequency);
      due.add(civ::Poll::ModeFilter);
      tuning_time_ = now;
    }
    if (now - rotation_time_ >= timing_.rotation_interval) {
      due.add(kReceiveRotation[rotation_index_]);
      rotation_index_ = (rotation_index_ + 1) % kReceiveRotation.size();
      rotation_time_ = now;
    }
  }
  return due;
}

PollPlan::Time PollPlan::next_poll_time(bool transmitting) const {
  std::array<Time, 4> due = {meter_time_ + meter_interval(transmitting), status_time_ + timing_.status_interval,
                             rotation_time_ + timing_.rotation_interval, tuning_time_ + timing_.tuning_interval};
  const std::size_t planned = transmitting ? 2 : 4;  // no rotation nor tuning reads while transmitting
  const auto first = *std::min_element(due.begin(), due.begin() + planned);
  // Polls meant to fall due together (the status with every other S-meter) drift
  // apart by the worker's own wake-up delays; one due just after another waits
  // for it, so that a single wake-up serves both.
  auto wake = first;
  for (std::size_t i = 0; i < planned; ++i) {
    if (due[i] - first <= kPollGathering) wake = std::max(wake, due[i]);
  }
  return wake;
}

void PollPlan::set_slow_meters(bool slow, Time now, bool transmitting) {
  if (slow == slow_meters_) return;
  slow_meters_ = slow;
  if (transmitting) return;
  // Slow, the meter falls due with the rotation's next read and shares its write.
  meter_time_ = slow ? rotation_time_ : now - timing_.meter_interval;
}

std::chrono::milliseconds PollPlan::meter_interval(bool transmitting) const {
  return slow_meters_ && !transmitting ? timing_.rotation_interval : timing_.meter_interval;
}

}  // namespace ondalink
