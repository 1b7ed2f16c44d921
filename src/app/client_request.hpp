#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "radio/mode.hpp"
#include "radio/levels.hpp"
#include "radio/switches.hpp"

namespace ondalink {

// Changes asked for by other station programs through the network, carried out
// by the application as if the operator had made them in the window.
namespace client {
struct SetFrequency {
  std::uint64_t hz;
};
struct SetMode {
  Mode mode;
  bool data;
  std::optional<std::uint8_t> filter;  // none keeps the filter
};
struct SetSplit {
  bool on;
};
struct SetPtt {
  bool on;
  // How many client unkeys had gone out when this was asked: a key overtaken by one is not carried out.
  std::uint64_t unkeys_before = 0;
  // An unkey already on its way to the radio, which the window need only show.
  bool sent = false;
};
// A text for the radio's keyer, in its characters, sent under a key of the client's.
struct SendMorse {
  std::string text;
  // As for SetPtt: a text overtaken by a client's unkey is not sent.
  std::uint64_t unkeys_before = 0;
};
struct SetLevel {
  Level level;
  std::uint8_t value;
};
struct SetSwitch {
  Switch which;
  bool on;
};
struct SetPreamp {
  std::uint8_t preamp;
};
struct SetAttenuator {
  bool on;
};
struct SetAgc {
  std::uint8_t agc;
};
struct SetTuner {
  bool on;
};
// The unselected VFO: the transmit side of a split.
struct SetOtherFrequency {
  std::uint64_t hz;
};
struct SetOtherMode {
  Mode mode;
  bool data;
  std::uint8_t filter;
};
}  // namespace client

using ClientRequest = std::variant<client::SetFrequency, client::SetMode, client::SetSplit,
                                   client::SetPtt, client::SetLevel, client::SetSwitch, client::SetPreamp, client::SetAttenuator,
                                   client::SetAgc, client::SetTuner, client::SetOtherFrequency, client::SetOtherMode,
                                   client::SendMorse>;

}  // namespace ondalink
