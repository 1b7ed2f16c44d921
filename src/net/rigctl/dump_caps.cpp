/*
 * Builds the capability listing as one string, line by line from top to bottom. Level and function
 * names come from the masks in level_names and filter widths from filter_width, so those lines
 * follow the tables behind them. The other lines are mostly fixed text that has to be kept in step
 * by hand with the command table and with what dump_state_text announces.
 */
#include "net/rigctl/dump_caps.hpp"

#include <cstdio>
#include <string_view>
#include <vector>

#include "net/rigctl/hamlib_codes.hpp"
#include "net/rigctl/level_names.hpp"
#include "net/rigctl/mode_names.hpp"

namespace ondalink::rigctl {
namespace {

// Puts `after` and a space behind each name, so AF with "(0..0/0)" becomes "AF(0..0/0) "; an empty
// list leaves just the title and the line end.
std::string listed(std::string_view title, const std::vector<std::string_view>& names, std::string_view after) {
  std::string text(title);
  for (const std::string_view name : names) {
    text += name;
    text += after;
    text += ' ';
  }
  return text + '\n';
}

// Hamlib writes widths as "500.0 Hz" below a kilohertz and "2.4000 kHz" from there.
std::string width_text(int hz) {
  char text[32];
  if (hz < 1000) {
    std::snprintf(text, sizeof text, "%.1f Hz", static_cast<double>(hz));
  } else {
    // Dividing by 1000.0 keeps the fraction: 2400 gives "2.4000 kHz", where integer division would
    // give 2.
    std::snprintf(text, sizeof text, "%.4f kHz", hz / 1000.0);
  }
  return text;
}

// Filter 3 is the narrow one and filter 1 the wide one, the same numbering dump_state uses for its
// filter list.
std::string bandwidths(std::string_view name, Mode mode) {
  return "\t" + std::string(name) + "\tNormal: " + width_text(filter_width(mode, kNormalFilter)) +
         ",\tNarrow: " + width_text(filter_width(mode, 3)) + ",\tWide: " + width_text(filter_width(mode, 1)) + "\n";
}

struct Ability {
  std::string_view name;
  bool served;
};

// Printed in this order. The N entries match the command table, which has no command to set the
// power state or to read or set a parameter.
constexpr Ability kAbilities[] = {
    {"Can set Frequency", true},   {"Can get Frequency", true}, {"Can set Mode", true},
    {"Can get Mode", true},        {"Can set VFO", true},       {"Can get VFO", true},
    {"Can set PTT", true},         {"Can get PTT", true},       {"Can set Split Freq", true},
    {"Can get Split Freq", true}, {"Can set Split Mode", true}, {"Can get Split Mode", true},
    {"Can set Split VFO", true},   {"Can get Split VFO", true}, {"Can set Power Stat", false},
    {"Can get Power Stat", true},  {"Can set Func", true},      {"Can get Func", true},
    {"Can set Level", true},       {"Can get Level", true},     {"Can set Param", false},
    {"Can get Param", false},      {"Can send Morse", true},    {"Can stop Morse", true},
    {"Can get Info", true},
};

}  // namespace

std::string dump_caps_text() {
  std::string text = "Caps dump for model: " + std::to_string(hamlib::kModelIc7300) + "\n";
  text += "Model name:\tIC-7300\n";
  text += "Mfg name:\tIcom\n";
  text += "Rig type:\tTransceiver\n";
  text += "PTT type:\tRig capable\n";
  text += "Port type:\tNetwork link\n";
  text += "Has targetable VFO: N\n";
  text += "Has async data support: N\n";
  text += "Max RIT: -0.0kHz/+0.0kHz\n";
  text += "Max XIT: -0.0kHz/+0.0kHz\n";
  text += "Preamp: 10dB 20dB\n";
  text += "Attenuator: 20dB\n";
  // The numbers repeat kAgcFast, kAgcMedium and kAgcSlow as plain text, so a change to those
  // constants must be made here too.
  text += "AGC levels: 2=FAST 5=MEDIUM 3=SLOW\n";
  // One mask serves both lines, because each function that can be read can also be set.
  text += listed("Get functions: ", function_names_of(function_bits()), "");
  text += listed("Set functions: ", function_names_of(function_bits()), "");
  text += listed("Get level: ", level_names_of(readable_levels()), "(0..0/0)");
  // Shorter than the line above: the meters can be read but not set.
  text += listed("Set level: ", level_names_of(settable_levels()), "(0..0/0)");
  text += "Get parameters: \n";
  text += "Set parameters: \n";
  // The same nine modes as kAllModes in dump_state, in the order of their bits.
  text += "Mode list: AM CW USB LSB FM PKTLSB PKTUSB PKTFM PKTAM \n";
  text += "VFO list: VFOA VFOB \n";
  text += "Bandwidths:\n";
  text += bandwidths("AM", Mode::Am);
  text += bandwidths("CW", Mode::Cw);
  text += bandwidths("USB", Mode::Usb);
  text += bandwidths("LSB", Mode::Lsb);
  text += bandwidths("FM", Mode::Fm);
  for (const Ability& ability : kAbilities) {
    text += std::string(ability.name) + ":\t" + (ability.served ? "Y" : "N") + "\n";
  }
  return text;
}

}  // namespace ondalink::rigctl
