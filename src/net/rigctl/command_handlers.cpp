/*
 * Carries out parsed rigctl requests. run_command() picks the handler; reads are answered mainly
 * from the RigSnapshot it is given, and sets are converted to the radio's units and passed to
 * RigBackend. Handlers check their arguments before they order a change, so a malformed request
 * changes nothing on the radio. The session carries two things from one request to the next: the
 * VFO the client chose, which decides where frequency and mode commands go, and whether the client
 * keys the transmitter.
 */
#include "net/rigctl/command_handlers.hpp"

#include <cmath>
#include <string>

#include "net/rigctl/dump_state.hpp"
#include "net/rigctl/hamlib_codes.hpp"
#include "net/rigctl/level_names.hpp"
#include "net/rigctl/meter_scales.hpp"
#include "net/rigctl/mode_names.hpp"
#include "net/rigctl/number_text.hpp"
#include "net/rigctl/rig_info.hpp"
#include "net/rigctl/vfo_names.hpp"
#include "radio/morse.hpp"

namespace ondalink::rigctl {
namespace {

// A false from the backend is answered as Rejected. Having no fields makes format_answer() reply
// with a bare report line in the default form.
Outcome done(bool accepted) { return {accepted ? Failure::None : Failure::Rejected, {}}; }
Outcome failed(Failure failure) { return {failure, {}}; }
Outcome values(std::vector<Field> fields) { return {Failure::None, std::move(fields)}; }

std::string flag(bool on) { return on ? "1" : "0"; }

// A whole number from 0 to `highest`.
std::optional<int> small_integer(std::string_view token, int highest) {
  const auto value = parse_integer(token);
  // The range is tested before the cast to int, so a huge number is refused instead of wrapping
  // into range.
  if (!value || *value < 0 || *value > highest) return std::nullopt;
  return static_cast<int>(*value);
}

std::optional<std::uint64_t> frequency_argument(std::string_view token) {
  const auto hz = parse_real(token);
  // The half hertz at each end matches the rounding below: a value 0.5 under the lowest frequency
  // rounds up to it, and one slightly less than 0.5 over the highest rounds down to it.
  if (!hz || *hz < kLowestFrequencyHz - 0.5 || *hz >= kHighestFrequencyHz + 0.5) return std::nullopt;
  return static_cast<std::uint64_t>(std::llround(*hz));
}

// The client's choice lives in the session only, so a client that has chosen no VFO follows the
// radio's own selection.
std::uint8_t addressed_vfo(const SessionState& session, const RigSnapshot& rig) {
  return session.vfo.value_or(rig.vfo);
}
// The IC-7300 reads and sets the unselected VFO without selecting it.
bool addresses_other_vfo(const SessionState& session, const RigSnapshot& rig) {
  // True when, say, the session chose 1 while the radio is on 0; false for as long as the session
  // has no choice.
  return addressed_vfo(session, rig) != rig.vfo;
}

// Serves the split command too, which passes other_vfo as true whatever the session chose.
Outcome set_frequency(const Request& request, RigBackend& backend, bool other_vfo) {
  const auto hz = frequency_argument(request.arguments[0]);
  if (!hz) return failed(Failure::BadArgument);
  return done(other_vfo ? backend.set_other_frequency(*hz) : backend.set_frequency(*hz));
}

// The passband is derived: the width in Hz is looked up from the mode and the filter number.
Outcome mode_values(std::string_view mode_label, std::string_view passband_label, RigMode mode, std::uint8_t filter) {
  return values({{mode_label, std::string(mode_name(mode))},
                 {passband_label, std::to_string(filter_width(mode.mode, filter))}});
}

struct ModeChoice {
  RigMode mode;
  std::optional<std::uint8_t> filter;  // nullopt: the filter in use
};

// A mode and a passband in Hz: 0 (Hamlib's "normal") selects the mode's normal filter,
// -1 ("no change") keeps the filter in use, a width selects the filter nearest it.
std::optional<ModeChoice> mode_argument(std::string_view mode_token, std::string_view passband_token) {
  const auto mode = parse_mode_name(mode_token);
  const auto passband = parse_real(passband_token);
  // These bounds keep llround() within its range. -1.5 passes them but rounds to -2, which the
  // last return refuses.
  if (!mode || !passband || *passband < -1.5 || *passband > 2'147'483'647.0) return std::nullopt;
  // Rounded before the cases are told apart: 0.4 counts as 0 and selects the normal filter, -0.6
  // counts as -1 and keeps the one in use.
  const long long hz = std::llround(*passband);
  if (hz > 0) return ModeChoice{*mode, nearest_filter(mode->mode, hz)};
  if (hz == 0) return ModeChoice{*mode, kNormalFilter};
  if (hz == -1) return ModeChoice{*mode, std::nullopt};
  return std::nullopt;
}

Outcome set_mode(const Request& request, RigBackend& backend, const RigSnapshot& rig, bool other_vfo) {
  const auto choice = mode_argument(request.arguments[0], request.arguments[1]);
  if (!choice) return failed(Failure::BadArgument);
  const RigMode mode = choice->mode;
  if (!other_vfo) return done(backend.set_mode(mode.mode, mode.data, choice->filter));
  // This call is given a definite filter, so "no change" becomes the filter the snapshot holds for
  // the other VFO. For the selected VFO, above, nullopt is passed on as it is.
  return done(backend.set_other_mode(mode.mode, mode.data, choice->filter.value_or(rig.other_filter)));
}

Outcome get_frequency(std::string_view label, const RigSnapshot& rig, bool other_vfo) {
  return values({{label, std::to_string(other_vfo ? rig.other_vfo_hz : rig.frequency_hz)}});
}

Outcome get_mode(std::string_view mode_label, std::string_view passband_label, const RigSnapshot& rig,
                 bool other_vfo) {
  if (other_vfo) return mode_values(mode_label, passband_label, {rig.other_mode, rig.other_data}, rig.other_filter);
  return mode_values(mode_label, passband_label, {rig.mode, rig.data}, rig.filter);
}

Outcome set_vfo(const Request& request, SessionState& session) {
  const auto vfo = parse_vfo_name(request.arguments[0]);
  if (!vfo) return failed(Failure::BadArgument);
  // Nothing is sent to the radio: later commands of this session are directed by the stored
  // choice. Naming the current VFO leaves that choice as it was, including unset.
  if (*vfo != VfoChoice::Current) session.vfo = *vfo == VfoChoice::A ? 0 : 1;
  return done(true);
}

// 1, 2 (microphone) and 3 (data) all key the transmitter.
Outcome set_ptt(const Request& request, RigBackend& backend, const RigSnapshot& rig, bool& keyed) {
  const auto ptt = small_integer(request.arguments[0], 3);
  if (!ptt) return failed(Failure::BadArgument);
  const bool on = *ptt != 0;
  // The lock stops keying only; a request to unkey still goes to the backend.
  if (on && rig.tx_locked) return failed(Failure::Rejected);
  if (!backend.set_ptt(on)) return failed(Failure::Rejected);
  // Set only after the backend accepted, so a refused key-down does not mark the client as holding
  // the transmitter.
  keyed = on;
  return done(true);
}

// The radio's keyer sends the text in CW only; it transmits, so it is a key the
// client holds until the text is sent, stopped, or the client goes away.
Outcome send_morse(const Request& request, RigBackend& backend, const RigSnapshot& rig, bool& keyed) {
  const auto text = keyer_text(request.arguments[0]);
  // Empty text and text of spaces alone are refused as well, since they hold nothing to key.
  if (!text || text->find_first_not_of(' ') == std::string::npos) return failed(Failure::BadArgument);
  // The request is well formed here but does not fit the radio's present state, hence Rejected and
  // not BadArgument.
  if (rig.mode != Mode::Cw || rig.tx_locked) return failed(Failure::Rejected);
  if (!backend.send_morse(*text)) return failed(Failure::Rejected);
  keyed = true;
  return done(true);
}

// Stopping the keyer is an unkey: whatever keys the transmitter is released with it.
Outcome stop_morse(RigBackend& backend, bool& keyed) {
  keyed = false;
  return done(backend.set_ptt(false));
}

// In split the IC-7300 transmits on the VFO that is not selected.
Outcome get_split(const RigSnapshot& rig) {
  // Reduced to 0 or 1 so that 1 - selected is a VFO too: with 0 selected, split on gives 1, and
  // split off gives 0.
  const std::uint8_t selected = rig.vfo == 0 ? 0 : 1;
  const std::uint8_t transmit = rig.split ? 1 - selected : selected;
  return values({{"Split", flag(rig.split)}, {"TX VFO", std::string(vfo_name(transmit))}});
}

Outcome set_split(const Request& request, RigBackend& backend, const RigSnapshot& rig) {
  const auto split = small_integer(request.arguments[0], 1);
  const auto transmit = parse_vfo_name(request.arguments[1]);
  if (!split || !transmit) return failed(Failure::BadArgument);
  const VfoChoice selected = rig.vfo == 0 ? VfoChoice::A : VfoChoice::B;
  // Split on with the selected VFO as the transmit side contradicts how the radio works: with A
  // selected, A is refused and B accepted. When split is turned off, the VFO named only has to
  // parse.
  if (*split == 1 && *transmit == selected) return failed(Failure::BadArgument);
  return done(backend.set_split(*split == 1));
}

// Steps 0, 1 and 2 read as 0, 10 and 20 dB; set_level() goes the other way by dividing by ten.
int preamp_db(std::uint8_t preamp) { return preamp == 0 ? 0 : preamp == 1 ? 10 : 20; }

// The radio counts fast, medium and slow as 1, 2 and 3, and Hamlib has its own numbers for them.
// Another value from the radio reads as 0.
int hamlib_agc(std::uint8_t agc) {
  switch (agc) {
    case 1: return hamlib::kAgcFast;
    case 2: return hamlib::kAgcMedium;
    case 3: return hamlib::kAgcSlow;
    default: return 0;
  }
}

// The inverse of hamlib_agc() for the three speeds; set_level() answers another number with
// BadArgument.
std::optional<std::uint8_t> radio_agc(long long agc) {
  switch (agc) {
    case hamlib::kAgcFast: return 1;
    case hamlib::kAgcMedium: return 2;
    case hamlib::kAgcSlow: return 3;
    default: return std::nullopt;
  }
}

Outcome get_level(const Request& request, RigBackend& backend, const RigSnapshot& rig) {
  const auto level = find_level(request.arguments[0]);
  if (!level) return failed(Failure::BadArgument);
  // Tells the backend that a client is reading meters. The value returned below still comes from
  // the snapshot already taken.
  if (is_meter(level->quantity)) backend.note_meter_read();
  switch (level->quantity) {
    case LevelQuantity::Gain:
      // One case serves the gain levels: level->gain says which stored raw value to turn into a
      // fraction.
      return values({{"", format_real(gain_fraction(rig.levels[index_of(level->gain)]))}});
    case LevelQuantity::Preamp: return values({{"", std::to_string(preamp_db(rig.preamp))}});
    case LevelQuantity::Attenuator: return values({{"", rig.attenuator ? "20" : "0"}});
    case LevelQuantity::Agc: return values({{"", std::to_string(hamlib_agc(rig.agc))}});
    case LevelQuantity::KeyerSpeed:
      return values({{"", std::to_string(keyer_wpm(rig.levels[index_of(Level::KeyerSpeed)]))}});
    case LevelQuantity::Strength: return values({{"", std::to_string(strength_db(rig.s_meter))}});
    // The same meter reading serves PowerWatts below, there in watts and here as a fraction.
    case LevelQuantity::PowerMeter: return values({{"", format_real(power_fraction(rig.power_meter))}});
    case LevelQuantity::Swr: return values({{"", format_real(swr_ratio(rig.swr_meter))}});
    case LevelQuantity::Alc: return values({{"", format_real(alc_fraction(rig.alc_meter))}});
    case LevelQuantity::CompMeter: return values({{"", format_real(compression_db(rig.comp_meter))}});
    case LevelQuantity::PowerWatts: return values({{"", format_real(power_watts(rig.power_meter))}});
    case LevelQuantity::RawStrength: return values({{"", std::to_string(rig.s_meter)}});
    case LevelQuantity::DrainVoltage: return values({{"", format_real(drain_volts(rig.vd_meter))}});
    case LevelQuantity::DrainCurrent: return values({{"", format_real(drain_amperes(rig.id_meter))}});
  }
  // The switch has no default, so a compiler that warns about unhandled enumerators points here
  // when a quantity is added.
  return failed(Failure::BadArgument);
}

Outcome set_level(const Request& request, RigBackend& backend) {
  const auto level = find_level(request.arguments[0]);
  // An unknown level is NotAvailable when set but BadArgument when read, the same split as for
  // functions.
  if (!level) return failed(Failure::NotAvailable);
  if (!is_settable(level->quantity)) return failed(Failure::NotAvailable);
  const std::string_view value = request.arguments[1];
  switch (level->quantity) {
    case LevelQuantity::Gain: {
      const auto fraction = parse_real(value);
      // Text that is not a number and a number gain_raw() refuses both leave raw empty, so one
      // test covers them.
      const auto raw = fraction ? gain_raw(*fraction) : std::nullopt;
      if (!raw) return failed(Failure::BadArgument);
      return done(backend.set_level(level->gain, *raw));
    }
    case LevelQuantity::Preamp: {
      const auto db = parse_integer(value);
      if (!db || (*db != 0 && *db != 10 && *db != 20)) return failed(Failure::BadArgument);
      // The test above leaves 0, 10 or 20, so this gives 0, 1 or 2, the steps preamp_db() turns
      // back into decibels.
      return done(backend.set_preamp(static_cast<std::uint8_t>(*db / 10)));
    }
    case LevelQuantity::Attenuator: {
      const auto db = parse_integer(value);
      // The attenuator is a single 20 dB step, so the two values allowed mean off and on.
      if (!db || (*db != 0 && *db != 20)) return failed(Failure::BadArgument);
      return done(backend.set_attenuator(*db == 20));
    }
    case LevelQuantity::Agc: {
      const auto number = parse_integer(value);
      const auto agc = number ? radio_agc(*number) : std::nullopt;
      if (!agc) return failed(Failure::BadArgument);
      return done(backend.set_agc(*agc));
    }
    case LevelQuantity::KeyerSpeed: {
      const auto wpm = parse_integer(value);
      // Tested on the parsed number, before the cast to int and the conversion to the radio's
      // level.
      if (!wpm || *wpm < kMinKeyerWpm || *wpm > kMaxKeyerWpm) return failed(Failure::BadArgument);
      return done(backend.set_level(Level::KeyerSpeed, keyer_level(static_cast<int>(*wpm))));
    }
    // A quantity with no setter above ends here, even if is_settable() let it through.
    default: return failed(Failure::NotAvailable);
  }
}

// An unknown function read is a bad argument, an unknown one set not available, as in rigctld.
Outcome get_func(const Request& request, const RigSnapshot& rig) {
  const auto function = find_function(request.arguments[0]);
  if (!function) return failed(Failure::BadArgument);
  // An empty `which` stands for the tuner, whose state has its own field in the snapshot and its
  // own backend call in set_func(), outside the indexed switches.
  if (!function->which) return values({{"", flag(rig.tuner)}});
  return values({{"", flag(rig.switches[index_of(*function->which)])}});
}

Outcome set_func(const Request& request, RigBackend& backend) {
  const auto function = find_function(request.arguments[0]);
  if (!function) return failed(Failure::NotAvailable);
  // Parsed after the name, so an unknown function with a bad value is answered NotAvailable.
  const auto on = small_integer(request.arguments[1], 1);
  if (!on) return failed(Failure::BadArgument);
  if (!function->which) return done(backend.set_tuner(*on == 1));
  return done(backend.set_switch(*function->which, *on == 1));
}

Outcome get_vfo_info(const Request& request, const RigSnapshot& rig, const SessionState& session) {
  const auto vfo = parse_vfo_name(request.arguments[0]);
  if (!vfo) return failed(Failure::BadArgument);
  // The current VFO is the one this session addresses, which may differ from the one selected on
  // the radio.
  if (*vfo == VfoChoice::Current) return values(vfo_info(rig, addressed_vfo(session, rig)));
  return values(vfo_info(rig, *vfo == VfoChoice::A ? 0 : 1));
}

}  // namespace

// The split's transmit side is the IC-7300's unselected VFO.
Outcome run_command(const Request& request, RigBackend& backend, const RigSnapshot& rig, SessionState& session) {
  // Must come first, as the switch dereferences the command.
  if (!request.command) return failed(Failure::UnknownCommand);
  const bool other_vfo = addresses_other_vfo(session, rig);
  switch (request.command->command) {
    case Command::GetFreq: return get_frequency("Frequency", rig, other_vfo);
    case Command::SetFreq: return set_frequency(request, backend, other_vfo);
    case Command::GetMode: return get_mode("Mode", "Passband", rig, other_vfo);
    case Command::SetMode: return set_mode(request, backend, rig, other_vfo);
    case Command::GetVfo: return values({{"VFO", std::string(vfo_name(addressed_vfo(session, rig)))}});
    case Command::SetVfo: return set_vfo(request, session);
    // Reads the radio's state and not session.keyed, so the answer does not depend on which client
    // keyed it.
    case Command::GetPtt: return values({{"PTT", flag(rig.transmitting)}});
    // The flag is passed by reference, so the key the client holds is remembered after this
    // request ends.
    case Command::SetPtt: return set_ptt(request, backend, rig, session.keyed);
    case Command::GetSplitVfo: return get_split(rig);
    case Command::SetSplitVfo: return set_split(request, backend, rig);
    // The split commands pass true: they act on the unselected VFO whichever one the session
    // addresses, and whether or not split is on.
    case Command::GetSplitFreq: return get_frequency("TX Frequency", rig, true);
    case Command::SetSplitFreq: return set_frequency(request, backend, true);
    case Command::GetSplitMode: return get_mode("TX Mode", "TX Passband", rig, true);
    case Command::SetSplitMode: return set_mode(request, backend, rig, true);
    case Command::GetLevel: return get_level(request, backend, rig);
    case Command::SetLevel: return set_level(request, backend);
    case Command::GetFunc: return get_func(request, rig);
    case Command::SetFunc: return set_func(request, backend);
    // Hamlib 4.5's client asks before every mode change and changes nothing unless unlocked.
    case Command::GetLockMode: return values({{"Locked", "0"}});
    case Command::GetVfoInfo: return get_vfo_info(request, rig, session);
    case Command::GetRigInfo: return values({{"", rig_info_text(rig)}});
    case Command::SendMorse: return send_morse(request, backend, rig, session.keyed);
    case Command::StopMorse: return stop_morse(backend, session.keyed);
    // Listed by name, without a default, so that a command added to the enumeration can draw a
    // compiler warning here. These five are not carried out by this function and are answered as
    // unknown.
    case Command::ChkVfo:
    case Command::DumpState:
    case Command::DumpCaps:
    case Command::GetPowerstat:
    case Command::Quit: break;
  }
  return failed(Failure::UnknownCommand);
}

}  // namespace ondalink::rigctl
