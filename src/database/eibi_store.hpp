#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ondalink {

// One scheduled broadcast of the EiBi short-wave schedule.
struct EibiEntry {
  std::uint64_t frequency = 0;  // Hz
  std::string station;
  std::string time;  // UTC window such as 0600-0700
  std::string language;
  std::string target;
  // Weekdays ("Mo-Fr", "1245"...) and first and last dates ("DDMM"); empty: no restriction.
  std::string days;
  std::string start_date;
  std::string stop_date;

  bool operator==(const EibiEntry&) const = default;
};

namespace db {

class Statement;

// The search list never holds more rows than this.
inline constexpr std::size_t kSearchLimit = 50;

// The search list for the side panel, by frequency. A blank text lists the
// schedule within 100 kHz of the tuned frequency; a text that is a number (as typed,
// untrimmed) is taken as kHz and lists the schedule within 10 kHz of it; any other
// text is a station name search (SQL LIKE, ASCII case ignored). At most
// kSearchLimit rows; any failure gives an empty list.
std::vector<EibiEntry> search_eibi(const std::filesystem::path& file, std::string_view text,
                                   std::uint64_t frequency);

// Every broadcast scheduled within 2 kHz of the tuned frequency (both ends
// included), by frequency, whatever its time. Any failure gives an empty list.
std::vector<EibiEntry> find_probable_stations(const std::filesystem::path& file, std::uint64_t frequency);

// Every broadcast from `low` to `high` hertz (both included), by frequency,
// whatever its time. Any failure gives an empty list.
std::vector<EibiEntry> find_stations_between(const std::filesystem::path& file, std::uint64_t low, std::uint64_t high);

// Whether a UTC window "HHMM-HHMM" contains hour:minute. Both ends are included,
// a window whose end is before its start crosses midnight, and a text that is not
// exactly two pieces around one hyphen is never on air.
bool is_on_air(std::string_view time, int hour, int minute);

// The columns decode_eibi_row() reads, in its order.
inline constexpr std::string_view kEibiColumns = "frequency, station, time, language, target, days, start_date, stop_date";

// A result row (kEibiColumns) as an entry; nothing when the frequency is not an
// integer from 0 to 2^63 - 1 or a text column is not text.
std::optional<EibiEntry> decode_eibi_row(const Statement& row);

}  // namespace db
}  // namespace ondalink
