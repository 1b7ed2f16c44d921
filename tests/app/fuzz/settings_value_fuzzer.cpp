// libFuzzer target: any bytes as a settings backup (records of a key and a value after a
// header line), read as the program reads its stored settings: at start over the defaults,
// and restored over a running state whose active VFO is B. Each value must read as a plain
// reference reading says (unsigned decimals within the field's width, "1" for on, the
// mode names), missing or unreadable values keep what the state held, the VFO copies
// follow their own rows or the displayed ones, and the displayed values follow the active
// VFO. Every state read writes rows that read back to the same state, and a listening
// address that reads is written back to the same address.
#include <netinet/in.h>

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "database/csv_format.hpp"
#include "database/fuzz/fuzz_require.hpp"
#include "app/settings.hpp"
#include "net/server/listen_address.hpp"
#include "radio/levels.hpp"
#include "radio/switches.hpp"

namespace {

using namespace ondalink;
using namespace ondalink::fuzz;

using Rows = std::map<std::string, std::string>;

enum class Kind { Text, Flag, Mode, U8, U32, U64 };

// The settings that stand alone, besides the levels and switches of the radio's tables
// (read below from kLevels and kSwitches). A setting added elsewhere needs its line here.
struct Plain {
  std::string_view key;
  Kind kind;
};
constexpr Plain kPlain[] = {
    {"port_name", Kind::Text},     {"baud_rate", Kind::U32},       {"vfo_step", Kind::U64},
    {"preamp", Kind::U8},          {"attenuator", Kind::Flag},     {"agc", Kind::U8},
    {"tuner", Kind::Flag},         {"tx_lock", Kind::Flag},        {"split_active", Kind::Flag},
    {"tx_timeout_s", Kind::U32},   {"rigctl_enabled", Kind::Flag}, {"auto_reconnect", Kind::Flag},
    {"rigctl_listen", Kind::Text},
};

// The settings each VFO keeps a copy of, and the displayed value that stands for them.
struct PerVfo {
  const char* displayed;
  const char* vfo_a;
  const char* vfo_b;
  Kind kind;
};
constexpr PerVfo kPerVfo[] = {
    {"frequency", "frequency_a", "frequency_b", Kind::U64},
    {"mode", "mode_a", "mode_b", Kind::Mode},
    {"filter", "filter_a", "filter_b", Kind::U8},
    {"is_data_mode", "is_data_mode_a", "is_data_mode_b", Kind::Flag},
};

template <class T>
std::optional<std::string> reference_number(std::string_view text) {
  if (text.starts_with('+')) text.remove_prefix(1);
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  T value{};
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return std::to_string(value);
}

// How a stored text is written back once read; nothing when it does not read.
std::optional<std::string> reference_reading(Kind kind, const std::string& text) {
  switch (kind) {
    case Kind::Text: return text;
    case Kind::Flag: return text == "1" ? "1" : "0";
    case Kind::Mode: return text == "LSB" || text == "AM" || text == "CW" || text == "FM" ? text : "USB";
    case Kind::U8: return reference_number<std::uint8_t>(text);
    case Kind::U32: return reference_number<std::uint32_t>(text);
    case Kind::U64: return reference_number<std::uint64_t>(text);
  }
  return std::nullopt;
}

// The rows a state read from `stored` over a state writing `base` must write.
Rows expected_rows(const Rows& stored, const Rows& base, bool displayed_for_both) {
  Rows out = base;
  const auto read = [&](std::string_view key, Kind kind) -> std::optional<std::string> {
    const auto found = stored.find(std::string(key));
    return found == stored.end() ? std::nullopt : reference_reading(kind, found->second);
  };
  std::vector<Plain> plain_settings(std::begin(kPlain), std::end(kPlain));
  for (const LevelDescription& level : kLevels) plain_settings.push_back({level.settings_key, Kind::U8});
  for (const SwitchDescription& entry : kSwitches) plain_settings.push_back({entry.settings_key, Kind::Flag});
  for (const Plain& plain : plain_settings) {
    if (auto value = read(plain.key, plain.kind)) out[std::string(plain.key)] = *value;
  }
  const auto vfo = read("active_vfo", Kind::U8);
  if (vfo == "0" || vfo == "1") out["active_vfo"] = *vfo;
  const bool vfo_b = out["active_vfo"] == "1";
  for (const PerVfo& setting : kPerVfo) {
    const auto displayed = read(setting.displayed, setting.kind);
    for (const bool of_b : {false, true}) {
      const char* key = of_b ? setting.vfo_b : setting.vfo_a;
      if (auto own = read(key, setting.kind)) {
        out[key] = *own;
      } else if (displayed && (displayed_for_both || of_b == vfo_b)) {
        out[key] = *displayed;
      }
    }
    out[setting.displayed] = out[vfo_b ? setting.vfo_b : setting.vfo_a];
  }
  return out;
}

Rows written(const RadioState& radio) {
  Rows rows;
  for (auto& [key, value] : settings_rows(radio)) rows.emplace(std::move(key), std::move(value));
  return rows;
}

// A running state unlike the defaults, VFO B active.
RadioState running_state() {
  RadioState radio;
  radio.port_name = "/dev/ttyUSB1";
  radio.baud_rate = 19200;
  radio.level(Level::AfGain) = 10;
  radio.agc = 3;
  radio.tuner = true;
  radio.frequency_a = 7'100'000;
  radio.frequency_b = 14'200'000;
  radio.mode_b = Mode::Cw;
  radio.filter_b = 2;
  radio.is_data_mode_a = true;
  radio.tx_timeout_s = 0;
  radio.rigctl_listen = "[::1]:4533";
  radio.show_vfo(1);
  return radio;
}

void check_listen_address(const std::string& text) {
  const auto address = net::parse_listen_address(text);
  if (!address) return;
  const auto again = net::parse_listen_address(net::address_text(address->socket_address));
  require(again && again->size == address->size && again->loopback == address->loopback &&
              std::memcmp(&again->socket_address, &address->socket_address, address->size) == 0,
          "a listening address is written back to the same address");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  Rows stored;
  const db::CsvRecords records = db::csv_records(text);
  for (std::size_t i = 1; i < records.records.size(); ++i) {
    auto fields = db::csv_split_line(records.records[i]);
    if (fields.size() >= 2) stored.insert_or_assign(std::move(fields[0]), std::move(fields[1]));
  }

  RadioState defaults;
  defaults.port_name = "/dev/ttyACM0";
  RadioState started;
  apply_settings(started, stored, defaults.port_name);
  require(written(started) == expected_rows(stored, written(defaults), true), "the stored settings read at start");

  RadioState restored = running_state();
  const Rows before = written(restored);
  apply_imported_settings(restored, stored);
  require(written(restored) == expected_rows(stored, before, false), "the restored settings read over the running ones");

  for (const RadioState* radio : {&started, &restored}) {
    const Rows rows = written(*radio);
    RadioState again;
    apply_settings(again, rows, "elsewhere");
    require(written(again) == rows, "written settings read back the same");
  }

  if (const auto listen = stored.find("rigctl_listen"); listen != stored.end()) check_listen_address(listen->second);
  return 0;
}
