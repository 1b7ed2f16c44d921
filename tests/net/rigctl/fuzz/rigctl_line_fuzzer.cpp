// libFuzzer target: any bytes, cut into lines at '\n', go through one session against a radio
// that accepts everything; every answer is empty or ends a line, and the state stays sane.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/rigctl/request_parser.hpp"
#include "net/rigctl/rig_backend.hpp"
#include "net/rigctl/rigctl_session.hpp"

namespace {

using namespace ondalink;
using namespace ondalink::rigctl;

// Accepts every set but aborts on a value the session should have stopped, which libFuzzer reports
// as a crash. The checks therefore state what the session promises its backend.
class AcceptingBackend : public RigBackend {
 public:
  RigSnapshot rig{.connected = true, .frequency_hz = 14'074'000, .other_vfo_hz = 7'074'000};
  // Kept apart from the snapshot, so the session is never told through rig that the radio is
  // transmitting.
  bool keyed = false;

  RigSnapshot snapshot() const override { return rig; }
  bool set_frequency(std::uint64_t hz) override {
    if (hz < 30'000 || hz > 74'800'000) std::abort();
    // 14,074,001 locks the transmitter, 14,074,002 silences the radio and 14,074,005 does both.
    // The next frequency set decides both flags afresh.
    rig.frequency_hz = hz;
    // Odd frequencies lock the transmitter, so keying meets both answers.
    rig.tx_locked = hz % 2 == 1;
    // And some silence the radio, so reads meet the time-out too.
    rig.silent = hz % 3 == 0;
    return true;
  }
  bool set_mode(Mode mode, bool data, std::optional<std::uint8_t> filter) override {
    // No filter is allowed and keeps the current one; a given filter must be 1 to 3.
    if (filter && (*filter < 1 || *filter > 3)) std::abort();
    rig.mode = mode;
    rig.data = data;
    if (filter) rig.filter = *filter;
    return true;
  }
  bool set_split(bool on) override {
    rig.split = on;
    return true;
  }
  bool set_ptt(bool on) override {
    // Only keying is forbidden under the lock. Unkeying must pass, since a frequency change can
    // lock a radio that is already keyed.
    if (on && rig.tx_locked) std::abort();
    keyed = on;
    return true;
  }
  bool send_morse(std::string_view text) override {
    // Only the keyer's characters, in CW, never under TX LOCK.
    if (rig.tx_locked || rig.mode != Mode::Cw || text.empty() || text.find_first_not_of(" ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?,.-=+@'") != std::string_view::npos) std::abort();
    keyed = true;
    return true;
  }
  bool set_level(Level level, std::uint8_t raw) override {
    // Checked before the value is used as an index into levels.
    if (static_cast<std::size_t>(level) >= kLevelCount) std::abort();
    rig.levels[static_cast<std::size_t>(level)] = raw;
    return true;
  }
  bool set_preamp(std::uint8_t preamp) override {
    if (preamp > 2) std::abort();
    rig.preamp = preamp;
    return true;
  }
  bool set_attenuator(bool on) override {
    rig.attenuator = on;
    return true;
  }
  bool set_agc(std::uint8_t agc) override {
    // Unlike the preamp, which may be 0, AGC starts at 1.
    if (agc < 1 || agc > 3) std::abort();
    rig.agc = agc;
    return true;
  }
  bool set_tuner(bool on) override {
    rig.tuner = on;
    return true;
  }
  bool set_other_frequency(std::uint64_t hz) override {
    if (hz < 30'000 || hz > 74'800'000) std::abort();
    rig.other_vfo_hz = hz;
    return true;
  }
  bool set_other_mode(Mode mode, bool data, std::uint8_t filter) override {
    if (filter < 1 || filter > 3) std::abort();
    rig.other_mode = mode;
    rig.other_data = data;
    rig.other_filter = filter;
    return true;
  }
  bool set_switch(Switch which, bool on) override {
    rig.switches[index_of(which)] = on;
    return true;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // A new backend and session for each input, so a crash can be repeated from that input alone.
  AcceptingBackend backend;
  RigctlSession session(backend);
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  while (!rest.empty()) {
    const std::size_t newline = rest.find('\n');
    // Without a newline, find gives npos and substr takes all that is left, so "f\nt" yields "f"
    // and then "t". An empty line is passed on too.
    const std::string_view line = rest.substr(0, newline);
    rest = newline == std::string_view::npos ? std::string_view{} : rest.substr(newline + 1);
    // Parsed a second time here because the session's answer does not show how many requests the
    // line held.
    if (parse_line(line).requests.size() > kMaxRequestsPerLine) std::abort();
    const std::string answer = session.answer(line);
    if (!answer.empty() && answer.back() != '\n') std::abort();
    // Once the session wants to close, even a plain frequency read must get no answer. The loop
    // still feeds it the remaining lines.
    if (session.wants_close() && !session.answer("f").empty()) std::abort();
  }
  // Ending the session must unkey the radio, whether PTT or Morse keyed it, as the next line
  // checks.
  session.end();
  if (backend.keyed) std::abort();
  return 0;
}
