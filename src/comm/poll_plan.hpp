#pragma once

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>

#include "comm/civ_codec.hpp"
#include "comm/link_timing.hpp"

namespace ondalink {

// Read requests sent in turn while receiving. The radio has no read of the
// selected VFO (a bare 07 would select VFO mode), so the interface keeps track of A/B.
// Frequency and mode are not in it: they have a plan of their own.
// The other VFO is read here too, so that what the window and clients show of it follows
// the radio's dial.
inline constexpr std::size_t kFixedRotationCount = 7;
inline constexpr std::array<civ::Poll, kFixedRotationCount + kLevelCount + kSwitchCount> kReceiveRotation = [] {
  std::array<civ::Poll, kFixedRotationCount + kLevelCount + kSwitchCount> rotation = {
      civ::Poll::Split, civ::Poll::OtherFrequency, civ::Poll::Preamp, civ::Poll::Attenuator,
      civ::Poll::Agc,   civ::Poll::OtherModeFilter, civ::Poll::Tuner};
  for (std::size_t i = 0; i < kLevelCount; ++i) rotation[kFixedRotationCount + i] = civ::level_poll(kLevels[i].level);
  for (std::size_t i = 0; i < kSwitchCount; ++i) {
    rotation[kFixedRotationCount + kLevelCount + i] = civ::switch_poll(kSwitches[i].which);
  }
  return rotation;
}();
// The power amplifier's supply voltage and drain current are read while transmitting only.
inline constexpr std::array<civ::Poll, 6> kTransmitMeterRotation = {civ::Poll::PowerMeter, civ::Poll::SwrMeter,
                                                                   civ::Poll::AlcMeter,   civ::Poll::CompMeter,
                                                                   civ::Poll::VdMeter,    civ::Poll::IdMeter};

// How much later a poll may go out so as to share a write with one due just after it.
inline constexpr std::chrono::milliseconds kPollGathering{2};

// The polls due at one moment, in the order they go out.
class DuePolls {
 public:
  void add(civ::Poll poll) { polls_[count_++] = poll; }
  const civ::Poll* begin() const { return polls_.data(); }
  const civ::Poll* end() const { return polls_.data() + count_; }
  bool empty() const { return count_ == 0; }
  bool contains(civ::Poll poll) const { return std::find(begin(), end(), poll) != end(); }

 private:
  // At most a meter, the status, frequency and mode, and one read of the rotation.
  std::array<civ::Poll, 5> polls_{};
  std::size_t count_ = 0;
};

// When each of the link's polls is due: a meter, the transmit status, the
// receive rotation and the tuning reads (frequency and mode). It only reckons
// with the times it is given; the worker writes the polls.
class PollPlan {
 public:
  using Clock = std::chrono::steady_clock;
  using Time = Clock::time_point;

  // Each poll is first due one interval after `start`.
  PollPlan(const LinkTiming& timing, Time start);

  // The polls due at `now`, taken as written then. While transmitting only the
  // transmitter's meters, in turn, and the status are read; the receive rotation
  // resumes where it stopped.
  DuePolls take_due(Time now, bool transmitting);
  // When the next poll is due, or a poll due a little after it.
  Time next_poll_time(bool transmitting) const;
  // Frequency and mode are read again at the next receive wake-up.
  void ask_tuning_now(Time now) { tuning_time_ = now - timing_.tuning_interval; }
  // While nobody looks at the receive meter, it is read only with each read of
  // the rotation; once someone does again, it is due at once. The transmitter's
  // meters keep their pace whatever is asked here.
  void set_slow_meters(bool slow, Time now, bool transmitting);

 private:
  std::chrono::milliseconds meter_interval(bool transmitting) const;

  LinkTiming timing_;
  bool slow_meters_ = false;
  Time meter_time_;
  Time status_time_;
  Time rotation_time_;
  Time tuning_time_;
  std::size_t transmit_meter_index_ = 0;
  std::size_t rotation_index_ = 0;
};

}  // namespace ondalink
