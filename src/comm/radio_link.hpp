#pragma once

#include <memory>
#include <optional>

#include "base/channel.hpp"
#include "radio/radio_command.hpp"
#include "radio/radio_event.hpp"

namespace ondalink {

struct LineCounters;

// The radio as the interface reaches it: commands go in, events come out, and
// how they travel is the link's own business. The serial line is one such link;
// a remote station or a recorded session can stand in for it.
class RadioLink {
 public:
  RadioLink() = default;
  RadioLink(const RadioLink&) = delete;
  RadioLink& operator=(const RadioLink&) = delete;
  virtual ~RadioLink() = default;

  // Never blocks; once the link is stopped the command goes nowhere.
  virtual void send(RadioCommand command) = 0;
  // A sender another thread may keep, for an unkey that cannot wait for the window.
  virtual Sender<RadioCommand> sender() const = 0;
  // The next event, without waiting.
  virtual std::optional<RadioEvent> next_event() = 0;
  // The far end is gone and every event it sent has been taken.
  virtual bool ended() const = 0;
  // Ends the link after what was sent so far (an unkey always goes out); nothing
  // sent afterwards reaches the radio and no event comes any more.
  virtual void stop() = 0;
  // The link has let go of the radio: it may be dropped without waiting.
  virtual bool finished() const = 0;
  // What the line set aside (echoes, collisions, refusals), for links that have one.
  virtual std::shared_ptr<const LineCounters> counters() const { return nullptr; }
};

}  // namespace ondalink
