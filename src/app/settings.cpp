/*
 * Converts the radio state to text rows for the settings table and back. Saving lists each stored
 * field under its key; loading goes through read_rows, which fills the gaps from a base state. The
 * two ways of loading differ in that base: the program's defaults at start, the current state for
 * an import. Both end with show_vfo, so the displayed fields match the active VFO again. A key or
 * text form changed on one side must be changed on the other.
 */
#include "app/settings.hpp"

#include <algorithm>
#include <limits>
#include <optional>
#include <string_view>

namespace ondalink {

namespace {

// Unsigned decimal: an optional "+", then digits only, within the field's width.
template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  // Catches a lone "+" as well as an empty text, so neither is read as 0.
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value can't wrap even when T is 64 bits wide. For a byte,
    // "255" passes because 25 is not above (255 - 5) / 10 = 25, while "256" fails because 25 is
    // above (255 - 6) / 10 = 24.
    if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return static_cast<T>(value);
}

// A mode text that can't be read becomes Usb here, so unlike a bad number it does not fall back to
// the base state.
Mode parse_mode(std::string_view text) { return parse_mode_text(text).value_or(Mode::Usb); }

// Must write exactly "1" for true, the one text that StoredRows::flag reads as true.
std::string text_of(bool value) { return value ? "1" : "0"; }
std::string text_of(Mode mode) { return std::string(mode_text(mode)); }
template <class T>
std::string text_of(T number) {
  // A std::uint8_t is promoted to int here, so filter 1 is written as the digit "1" and not as a
  // character code.
  return std::to_string(number);
}

// Typed look-ups over the raw rows. It holds only a reference, so the map must outlive it, as it
// does for the length of a read_rows call.
class StoredRows {
 public:
  explicit StoredRows(const std::map<std::string, std::string>& rows) : rows_(rows) {}

  // Each gives nothing when the key is missing; number() also when the text does not read.
  std::optional<std::string> text(std::string_view key) const {
    const std::string* found = find(key);
    return found ? std::optional<std::string>(*found) : std::nullopt;
  }
  template <class T>
  std::optional<T> number(std::string_view key) const {
    const std::string* found = find(key);
    return found ? parse_unsigned<T>(*found) : std::nullopt;
  }
  // True only for "1"; a stored value of any other text is false, not missing.
  std::optional<bool> flag(std::string_view key) const {
    const std::string* found = find(key);
    return found ? std::optional<bool>(*found == "1") : std::nullopt;
  }
  std::optional<Mode> mode(std::string_view key) const {
    const std::string* found = find(key);
    return found ? std::optional<Mode>(parse_mode(*found)) : std::nullopt;
  }

 private:
  const std::string* find(std::string_view key) const {
    // The map compares std::string keys only, so the view has to be copied into one for the
    // look-up.
    const auto it = rows_.find(std::string(key));
    return it == rows_.end() ? nullptr : &it->second;
  }

  const std::map<std::string, std::string>& rows_;
};

// Reads the rows into `r`. A key that is missing, or a number that does not read,
// takes the value `base` holds. The displayed rows only stand in for a VFO's own
// missing rows: for both VFOs when `displayed_for_both`, else for the active one.
void read_rows(RadioState& r, const StoredRows& stored, const RadioState& base, bool displayed_for_both) {
  r.port_name = stored.text("port_name").value_or(base.port_name);
  r.baud_rate = stored.number<std::uint32_t>("baud_rate").value_or(base.baud_rate);
  const auto frequency = stored.number<std::uint64_t>("frequency");
  const auto mode = stored.mode("mode");
  const auto filter = stored.number<std::uint8_t>("filter");
  const auto is_data_mode = stored.flag("is_data_mode");
  r.vfo_step = stored.number<std::uint64_t>("vfo_step").value_or(base.vfo_step);
  for (const LevelDescription& level : kLevels) {
    r.level(level.level) = stored.number<std::uint8_t>(level.settings_key).value_or(base.level(level.level));
  }
  for (const SwitchDescription& entry : kSwitches) {
    r.is_on(entry.which) = stored.flag(entry.settings_key).value_or(base.is_on(entry.which));
  }
  r.preamp = stored.number<std::uint8_t>("preamp").value_or(base.preamp);
  r.attenuator = stored.flag("attenuator").value_or(base.attenuator);
  r.agc = stored.number<std::uint8_t>("agc").value_or(base.agc);
  r.tuner = stored.flag("tuner").value_or(base.tuner);
  r.tx_lock = stored.flag("tx_lock").value_or(base.tx_lock);
  // Only VFO A (0) and VFO B (1) exist; anything else would show B while selecting A.
  const auto vfo = stored.number<std::uint8_t>("active_vfo");
  // Must be settled before the copies below, which compare their VFO with it. A stored 7 is
  // ignored and the base's VFO stays.
  r.active_vfo = vfo && *vfo <= 1 ? *vfo : base.active_vfo;
  r.split_active = stored.flag("split_active").value_or(base.split_active);

  // Picks a VFO's value in order: its own row, then the displayed row where that may stand in,
  // then the base. With only frequency = 7100000 stored and VFO A active, an import sets A to
  // 7100000 and leaves B alone, while a start sets both.
  const auto copy = [&](auto own, std::uint8_t of_vfo, const auto& displayed, auto kept) {
    if (own) return *own;
    if (displayed && (displayed_for_both || of_vfo == r.active_vfo)) return *displayed;
    return kept;
  };
  r.frequency_a = copy(stored.number<std::uint64_t>("frequency_a"), 0, frequency, base.frequency_a);
  r.frequency_b = copy(stored.number<std::uint64_t>("frequency_b"), 1, frequency, base.frequency_b);
  r.mode_a = copy(stored.mode("mode_a"), 0, mode, base.mode_a);
  r.mode_b = copy(stored.mode("mode_b"), 1, mode, base.mode_b);
  r.filter_a = copy(stored.number<std::uint8_t>("filter_a"), 0, filter, base.filter_a);
  r.filter_b = copy(stored.number<std::uint8_t>("filter_b"), 1, filter, base.filter_b);
  r.is_data_mode_a = copy(stored.flag("is_data_mode_a"), 0, is_data_mode, base.is_data_mode_a);
  r.is_data_mode_b = copy(stored.flag("is_data_mode_b"), 1, is_data_mode, base.is_data_mode_b);
  r.tx_timeout_s = stored.number<std::uint32_t>("tx_timeout_s").value_or(base.tx_timeout_s);
  r.rigctl_enabled = stored.flag("rigctl_enabled").value_or(base.rigctl_enabled);
  r.auto_reconnect = stored.flag("auto_reconnect").value_or(base.auto_reconnect);
  r.rigctl_listen = stored.text("rigctl_listen").value_or(base.rigctl_listen);

  // Restores the RadioState invariant from the copies just read. Where the active VFO has its own
  // row, that row therefore wins over a differing displayed one.
  r.show_vfo(r.active_vfo);
}
}  // namespace

std::vector<db::SettingRow> settings_rows(const RadioState& r) {
  std::vector<db::SettingRow> rows = {
      {"port_name", r.port_name},
      {"baud_rate", text_of(r.baud_rate)},
      {"frequency", text_of(r.frequency)},
      {"mode", text_of(r.mode)},
      {"filter", text_of(r.filter)},
      {"is_data_mode", text_of(r.is_data_mode)},
      {"vfo_step", text_of(r.vfo_step)},
      {"preamp", text_of(r.preamp)},
      {"attenuator", text_of(r.attenuator)},
      {"agc", text_of(r.agc)},
      {"tuner", text_of(r.tuner)},
      {"tx_lock", text_of(r.tx_lock)},
      {"active_vfo", text_of(r.active_vfo)},
      {"split_active", text_of(r.split_active)},
      {"frequency_a", text_of(r.frequency_a)},
      {"frequency_b", text_of(r.frequency_b)},
      {"mode_a", text_of(r.mode_a)},
      {"mode_b", text_of(r.mode_b)},
      {"filter_a", text_of(r.filter_a)},
      {"filter_b", text_of(r.filter_b)},
      {"is_data_mode_a", text_of(r.is_data_mode_a)},
      {"is_data_mode_b", text_of(r.is_data_mode_b)},
      {"tx_timeout_s", text_of(r.tx_timeout_s)},
      {"rigctl_enabled", text_of(r.rigctl_enabled)},
      {"rigctl_listen", r.rigctl_listen},
      {"auto_reconnect", text_of(r.auto_reconnect)},
  };
  // The levels go where they always were, among the older keys, after vfo_step.
  const auto after_vfo_step =
      std::find_if(rows.begin(), rows.end(), [](const db::SettingRow& row) { return row.first == "vfo_step"; }) + 1;
  // The position found above relies on "vfo_step" being in the list: without that row, find_if
  // would give end() and adding 1 would be undefined.
  std::vector<db::SettingRow> levels;
  for (const LevelDescription& level : kLevels) {
    levels.push_back({std::string(level.settings_key), text_of(r.level(level.level))});
  }
  // Inserted in one call, because an insertion may move the rows and leave after_vfo_step invalid
  // for a second one. It also keeps the levels in the order of kLevels.
  rows.insert(after_vfo_step, levels.begin(), levels.end());
  for (const SwitchDescription& entry : kSwitches) {
    rows.push_back({std::string(entry.settings_key), text_of(r.is_on(entry.which))});
  }
  return rows;
}

void apply_settings(RadioState& r, const std::map<std::string, std::string>& rows,
                    const std::string& default_port) {
  // A fresh state serves as the base, so a missing row gives the program's default and not what
  // `r` held before. Only the port's default comes from the caller.
  RadioState defaults;
  defaults.port_name = default_port;
  // At start the displayed rows are the defaults of both VFOs' copies.
  read_rows(r, StoredRows(rows), defaults, true);
}

void apply_imported_settings(RadioState& r, const std::map<std::string, std::string>& rows) {
  // A copy is needed because read_rows overwrites `r` as it goes. If `r` were its own base, a
  // missing active_vfo or VFO row could fall back on a value already replaced. Fields that are not
  // stored, such as connected and ptt_active, are left as they are.
  const RadioState current = r;
  read_rows(r, StoredRows(rows), current, false);
}

}  // namespace ondalink
