#pragma once

#include <map>
#include <string>
#include <vector>

#include "database/settings_store.hpp"
#include "app/radio_state.hpp"

namespace ondalink {

// The stored settings of a radio state, in the order they are written.
std::vector<db::SettingRow> settings_rows(const RadioState& radio);

// The radio state described by stored rows: each missing or unreadable key takes
// its default (`default_port` for the port), and the displayed values follow the
// active VFO. Fields that are not stored are left as they are in `radio`.
void apply_settings(RadioState& radio, const std::map<std::string, std::string>& rows,
                    const std::string& default_port);

// The same reading for rows restored over a running state: only the keys present
// change, and a number that does not read leaves its field as it is. The displayed
// rows (frequency, mode, filter, is_data_mode) stand for the active VFO only, unless
// that VFO's own row is present too. Ends showing the active VFO, like apply_settings.
void apply_imported_settings(RadioState& radio, const std::map<std::string, std::string>& rows);

}  // namespace ondalink
