/*
 * Turns a RadioState into rows of key and text for storage, and such rows back into a RadioState.
 * settings_rows writes through the text_of overloads, and apply_settings reads through StoredRows,
 * which supplies a fallback for an absent key or an unreadable number. The two functions share
 * nothing but the key strings, so a setting must be spelled alike in both to survive a round trip.
 * The general tuning values must be read before the per-VFO ones, which fall back on them.
 */
#include "gui/app/state/settings.hpp"

#include <limits>
#include <optional>
#include <string_view>

namespace ondalink {

namespace {

// Unsigned decimal: an optional "+", then digits only, within the field's width.
template <class T>
std::optional<T> parse_unsigned(std::string_view text) {
  // "+7100" reads as 7100, while "", "+", "-5" and " 5" all give nothing.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so value never exceeds the range of T. For an 8-bit T holding 25,
    // a next digit 5 passes because (255 - 5) / 10 is 25, but a 6 is refused because (255 - 6) /
    // 10 is 24.
    if (value > (std::numeric_limits<T>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  return static_cast<T>(value);
}

// Case-sensitive, and any unknown text, even an empty one, reads as USB.
Mode parse_mode(std::string_view text) {
  if (text == "LSB") return Mode::Lsb;
  if (text == "AM") return Mode::Am;
  if (text == "CW") return Mode::Cw;
  if (text == "FM") return Mode::Fm;
  return Mode::Usb;
}

// The bool and Mode overloads win over the template on an exact match, so a flag is stored as "1"
// or "0", the form that StoredRows::flag reads.
std::string text_of(bool value) { return value ? "1" : "0"; }
std::string text_of(Mode mode) { return std::string(mode_text(mode)); }
template <class T>
std::string text_of(T number) {
  // An 8-bit number is promoted to int here, so 5 is written as the digit "5" and not as a
  // character.
  return std::to_string(number);
}

// Holds a reference, so the map must outlive this object.
class StoredRows {
 public:
  explicit StoredRows(const std::map<std::string, std::string>& rows) : rows_(rows) {}

  // A null pointer means the key is absent, which keeps that case apart from a key stored with
  // empty text. The pointer refers into the map.
  const std::string* find(const char* key) const {
    const auto it = rows_.find(key);
    return it == rows_.end() ? nullptr : &it->second;
  }
  // T comes from the fallback, so the type of the field sets the accepted range: "300" read with
  // an 8-bit fallback gives the fallback, not a truncated number.
  template <class T>
  T number(const char* key, T fallback) const {
    const std::string* text = find(key);
    if (!text) return fallback;
    return parse_unsigned<T>(*text).value_or(fallback);
  }
  // True only for "1"; a stored value of any other text is false, not the fallback.
  bool flag(const char* key, bool fallback) const {
    const std::string* text = find(key);
    return text ? *text == "1" : fallback;
  }
  // The fallback serves only an absent key; unknown text goes to parse_mode and becomes USB.
  Mode mode(const char* key, Mode fallback) const {
    const std::string* text = find(key);
    return text ? parse_mode(*text) : fallback;
  }

 private:
  const std::map<std::string, std::string>& rows_;
};

}  // namespace

std::vector<db::SettingRow> settings_rows(const RadioState& r) {
  return {
      {"port_name", r.port_name},
      {"baud_rate", text_of(r.baud_rate)},
      {"frequency", text_of(r.frequency)},
      {"mode", text_of(r.mode)},
      {"filter", text_of(r.filter)},
      {"is_data_mode", text_of(r.is_data_mode)},
      {"vfo_step", text_of(r.vfo_step)},
      {"af_gain", text_of(r.af_gain)},
      {"rf_gain", text_of(r.rf_gain)},
      {"squelch", text_of(r.squelch)},
      {"mic_gain", text_of(r.mic_gain)},
      {"rf_power", text_of(r.rf_power)},
      {"comp_level", text_of(r.comp_level)},
      {"monitor_level", text_of(r.monitor_level)},
      {"preamp", text_of(r.preamp)},
      {"attenuator", text_of(r.attenuator)},
      {"agc", text_of(r.agc)},
      {"tuner", text_of(r.tuner)},
      {"tx_lock", text_of(r.tx_lock)},
      {"usb_rx_level", text_of(r.usb_rx_level)},
      {"usb_tx_level", text_of(r.usb_tx_level)},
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
  };
}

// An absent key resets its field to a default rather than keeping what r held, so rows holding a
// single setting still overwrite every field assigned here.
void apply_settings(RadioState& r, const std::map<std::string, std::string>& rows,
                    const std::string& default_port) {
  const StoredRows stored(rows);
  const RadioState defaults;

  // A stored empty port name is kept; default_port serves only when the key is absent.
  const std::string* port = stored.find("port_name");
  r.port_name = port ? *port : default_port;
  r.baud_rate = stored.number("baud_rate", defaults.baud_rate);
  r.frequency = stored.number("frequency", defaults.frequency);
  r.mode = stored.mode("mode", defaults.mode);
  r.filter = stored.number("filter", defaults.filter);
  r.is_data_mode = stored.flag("is_data_mode", false);
  r.vfo_step = stored.number("vfo_step", defaults.vfo_step);
  r.af_gain = stored.number("af_gain", defaults.af_gain);
  r.rf_gain = stored.number("rf_gain", defaults.rf_gain);
  r.squelch = stored.number("squelch", defaults.squelch);
  r.mic_gain = stored.number("mic_gain", defaults.mic_gain);
  r.rf_power = stored.number("rf_power", defaults.rf_power);
  r.comp_level = stored.number("comp_level", defaults.comp_level);
  r.monitor_level = stored.number("monitor_level", defaults.monitor_level);
  r.preamp = stored.number("preamp", defaults.preamp);
  r.attenuator = stored.flag("attenuator", false);
  r.agc = stored.number("agc", defaults.agc);
  r.tuner = stored.flag("tuner", false);
  r.tx_lock = stored.flag("tx_lock", false);
  r.usb_rx_level = stored.number("usb_rx_level", defaults.usb_rx_level);
  r.usb_tx_level = stored.number("usb_tx_level", defaults.usb_tx_level);
  // Only VFO A (0) and VFO B (1) exist; anything else would show B while selecting A.
  const std::uint8_t vfo = stored.number("active_vfo", std::uint8_t{0});
  r.active_vfo = vfo <= 1 ? vfo : 0;
  r.split_active = stored.flag("split_active", false);
  // Fallbacks come from the values just read: rows with "frequency" at 7100000 and no per-VFO keys
  // put both VFOs on 7100000.
  r.frequency_a = stored.number("frequency_a", r.frequency);
  r.frequency_b = stored.number("frequency_b", r.frequency);
  r.mode_a = stored.mode("mode_a", r.mode);
  r.mode_b = stored.mode("mode_b", r.mode);
  r.filter_a = stored.number("filter_a", r.filter);
  r.filter_b = stored.number("filter_b", r.filter);
  r.is_data_mode_a = stored.flag("is_data_mode_a", r.is_data_mode);
  r.is_data_mode_b = stored.flag("is_data_mode_b", r.is_data_mode);
  r.tx_timeout_s = stored.number("tx_timeout_s", defaults.tx_timeout_s);

  // Called last, once active_vfo and the values of both VFOs are settled.
  r.show_vfo(r.active_vfo);
}

}  // namespace ondalink
