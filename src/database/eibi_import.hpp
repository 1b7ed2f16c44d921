#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "database/database.hpp"

namespace ondalink::db {

// One row for the eibi table, viewing the text it was read from.
struct ScheduleRow {
  std::uint64_t frequency;  // Hz
  std::string_view station;
  std::string_view time;
  std::string_view language;
  std::string_view target;
  std::string_view days;        // "" when the file has none
  std::string_view start_date;  // DDMM, or ""
  std::string_view stop_date;
};

// The rows of a downloaded schedule (UTF-8 text, see decode_schedule_text), in
// file order. Lines end with LF or CR LF. A line is left out when it begins with
// kHz (the header), is blank, has fewer than 7 semicolon-separated fields, or its
// first field is not a number (parse_decimal_number). Field 0 is the frequency in
// kHz, 1 the time, 2 the weekdays, 4 the station, 5 the language, 6 the target, 9
// and 10 the first and last dates (when present), each trimmed.
std::vector<ScheduleRow> parse_schedule(std::string_view text);

enum class ReplaceStep { Open, Begin, Commit };

// The outcome of replacing the schedule: how many rows were stored, or the step
// that failed with SQLite's error (the table then keeps what it held).
struct ScheduleReplacement {
  std::optional<ReplaceStep> failed_step;
  Error error;
  std::size_t stored = 0;
  std::size_t replaced = 0;  // rows kept as the previous contents, when asked

  bool ok() const { return !failed_step; }
};

// Whether the rows replaced are kept, so that the replacement can be undone
// (previous_contents.hpp).
enum class KeepReplaced { No, Yes };

// Empties the eibi table and inserts the rows, in one transaction. A row the table
// refuses (a frequency above 2^63 - 1, for one) is left out and not counted.
ScheduleReplacement replace_schedule(const std::filesystem::path& file, const std::vector<ScheduleRow>& rows,
                                     int busy_timeout_ms = kBusyTimeoutMs, KeepReplaced keep = KeepReplaced::No);

}  // namespace ondalink::db
