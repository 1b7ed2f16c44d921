#include "database/eibi_on_air.hpp"

#include <array>
#include <optional>

#include "database/number_text.hpp"

namespace ondalink::db {

namespace {

constexpr std::int64_t kSecondsPerDay = 86'400;

constexpr std::array<std::string_view, 7> kDayNames{"Mo", "Tu", "We", "Th", "Fr", "Sa", "Su"};
constexpr std::array<std::string_view, 12> kMonthNames{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A UTC calendar day, as much of it as the schedule looks at.
struct CalendarDay {
  int month = 1;    // 1 to 12
  int day = 1;      // of the month
  int weekday = 1;  // 1 = Monday ... 7 = Sunday
};

// Quotient and remainder rounded toward minus infinity, without overflow for any a.
struct FloorDivision {
  std::int64_t quotient;
  std::int64_t remainder;
};

FloorDivision floor_divide(std::int64_t a, std::int64_t b) {
  FloorDivision result{a / b, a % b};
  if (result.remainder < 0) {
    result.remainder += b;
    --result.quotient;
  }
  return result;
}

// The day `days` after 1 January 1970 in the proleptic Gregorian calendar, counted
// from 1 March so that the leap day ends each 4-, 100- and 400-year cycle.
CalendarDay calendar_day(std::int64_t days) {
  constexpr std::int64_t kDaysTo1March0000 = 719'468;
  constexpr std::int64_t kDaysPer400Years = 146'097;
  const FloorDivision era = floor_divide(days + kDaysTo1March0000, kDaysPer400Years);
  const std::int64_t day_of_era = era.remainder;
  const std::int64_t year_of_era =
      (day_of_era - day_of_era / 1'460 + day_of_era / 36'524 - day_of_era / 146'096) / 365;
  const std::int64_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  const std::int64_t month_from_march = (5 * day_of_year + 2) / 153;
  CalendarDay result;
  result.day = static_cast<int>(day_of_year - (153 * month_from_march + 2) / 5 + 1);
  result.month = static_cast<int>(month_from_march < 10 ? month_from_march + 3 : month_from_march - 9);
  // 1 January 1970 was a Thursday.
  result.weekday = static_cast<int>(floor_divide(days + 3, 7).remainder) + 1;
  return result;
}

struct Window {
  std::uint32_t start = 0;  // HHMM
  std::uint32_t end = 0;
};

// Read exactly as is_on_air reads it: nothing unless two pieces around one hyphen,
// and a piece that does not read (an empty one too) counts as midnight.
std::optional<Window> read_window(std::string_view time) {
  const std::size_t hyphen = time.find('-');
  if (hyphen == std::string_view::npos || time.find('-', hyphen + 1) != std::string_view::npos) return std::nullopt;
  return Window{parse_integer<std::uint32_t>(time.substr(0, hyphen)).value_or(0),
                parse_integer<std::uint32_t>(time.substr(hyphen + 1)).value_or(0)};
}

bool passes_midnight(const Window& window) { return window.end < window.start; }

bool contains(const Window& window, std::int64_t hhmm) {
  if (passes_midnight(window)) return hhmm >= window.start || hhmm <= window.end;
  return window.start <= hhmm && hhmm <= window.end;
}

OnAir verdict(bool on) { return on ? OnAir::Yes : OnAir::No; }

// No when either rules the instant out, else Unknown when either cannot tell.
OnAir both(OnAir a, OnAir b) {
  if (a == OnAir::No || b == OnAir::No) return OnAir::No;
  if (a == OnAir::Unknown || b == OnAir::Unknown) return OnAir::Unknown;
  return OnAir::Yes;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Bit weekday - 1 set for each day of the week in the set.
using WeekdaySet = std::uint8_t;

WeekdaySet weekday_bit(int weekday) { return static_cast<WeekdaySet>(1U << (weekday - 1)); }

// The day (1 = Monday) at the front of text, named or numbered, taken off text.
std::optional<int> take_weekday(std::string_view& text) {
  if (!text.empty() && text.front() >= '1' && text.front() <= '7') {
    const int weekday = text.front() - '0';
    text.remove_prefix(1);
    return weekday;
  }
  for (std::size_t i = 0; i < kDayNames.size(); ++i) {
    if (text.starts_with(kDayNames[i])) {
      text.remove_prefix(kDayNames[i].size());
      return static_cast<int>(i) + 1;
    }
  }
  return std::nullopt;
}

// From first to last, going past Sunday when last comes before first.
WeekdaySet days_from_to(int first, int last) {
  WeekdaySet set = 0;
  for (int weekday = first;; weekday = weekday % 7 + 1) {
    set |= weekday_bit(weekday);
    if (weekday == last) return set;
  }
}

// "Mo-Fr", "Tu,Fr", "SaSu", "We-Mo", "1245": days and ranges of days, side by side
// or between commas.
std::optional<WeekdaySet> read_weekdays(std::string_view text) {
  WeekdaySet set = 0;
  while (!text.empty()) {
    const auto first = take_weekday(text);
    if (!first) return std::nullopt;
    int last = *first;
    if (text.starts_with('-')) {
      text.remove_prefix(1);
      const auto range_end = take_weekday(text);
      if (!range_end) return std::nullopt;
      last = *range_end;
    }
    set |= days_from_to(*first, last);
    if (text.starts_with(',')) {
      text.remove_prefix(1);
      if (text.empty()) return std::nullopt;
    }
  }
  return set;
}

struct NthWeekday {
  int nth = 1;  // 1 to 5
  int weekday = 1;
};

// "1.Sa": the first Saturday of the month.
std::optional<NthWeekday> read_nth_weekday(std::string_view text) {
  if (text.size() != 4 || text[0] < '1' || text[0] > '5' || text[1] != '.') return std::nullopt;
  std::string_view name = text.substr(2);
  const auto weekday = take_weekday(name);
  if (!weekday || !name.empty()) return std::nullopt;
  return NthWeekday{text[0] - '0', *weekday};
}

struct DayOfYear {
  int month = 1;
  int day = 1;

  int key() const { return month * 100 + day; }
};

// "5Apr", "24Dec": one date of the year.
std::optional<DayOfYear> read_named_date(std::string_view text) {
  std::size_t digits = 0;
  int day = 0;
  while (digits < 2 && digits < text.size() && is_digit(text[digits])) day = day * 10 + (text[digits++] - '0');
  if (day < 1 || day > 31) return std::nullopt;
  for (std::size_t i = 0; i < kMonthNames.size(); ++i) {
    if (text.substr(digits) == kMonthNames[i]) return DayOfYear{static_cast<int>(i) + 1, day};
  }
  return std::nullopt;
}

OnAir days_allow(std::string_view days, const CalendarDay& today) {
  if (days.empty()) return OnAir::Yes;
  if (const auto set = read_weekdays(days)) return verdict((*set & weekday_bit(today.weekday)) != 0);
  if (const auto nth = read_nth_weekday(days)) {
    return verdict(today.weekday == nth->weekday && (today.day - 1) / 7 + 1 == nth->nth);
  }
  if (const auto date = read_named_date(days)) return verdict(today.month == date->month && today.day == date->day);
  return OnAir::Unknown;
}

// A first or last date: "DDMM", possibly followed by "[MMYY]" (the month the broadcast
// was last heard, which bounds nothing), or empty.
struct DateBound {
  bool unreadable = false;
  std::optional<DayOfYear> date;  // nothing: no bound
};

DateBound read_bound(std::string_view text) {
  constexpr std::size_t kHeardNoteSize = 6;  // "[MMYY]"
  if (text.ends_with(']')) {
    if (text.size() < kHeardNoteSize || text[text.size() - kHeardNoteSize] != '[') return {true, std::nullopt};
    for (char c : text.substr(text.size() - kHeardNoteSize + 1, 4)) {
      if (!is_digit(c)) return {true, std::nullopt};
    }
    text.remove_suffix(kHeardNoteSize);
  }
  if (text.empty()) return {};
  if (text.size() != 4) return {true, std::nullopt};
  for (char c : text) {
    if (!is_digit(c)) return {true, std::nullopt};
  }
  const DayOfYear date{(text[2] - '0') * 10 + (text[3] - '0'), (text[0] - '0') * 10 + (text[1] - '0')};
  if (date.day < 1 || date.day > 31 || date.month < 1 || date.month > 12) return {true, std::nullopt};
  return {false, date};
}

OnAir dates_allow(std::string_view start_date, std::string_view stop_date, const CalendarDay& today) {
  const DateBound first = read_bound(start_date);
  const DateBound last = read_bound(stop_date);
  if (first.unreadable || last.unreadable) return OnAir::Unknown;
  const int key = DayOfYear{today.month, today.day}.key();
  const bool after_first = !first.date || key >= first.date->key();
  const bool before_last = !last.date || key <= last.date->key();
  // A range whose first date is after its last one wraps over the new year.
  if (first.date && last.date && first.date->key() > last.date->key()) return verdict(after_first || before_last);
  return verdict(after_first && before_last);
}

}  // namespace

OnAir on_air_at(std::string_view time, std::string_view days, std::string_view start_date,
                std::string_view stop_date, std::int64_t utc_seconds) {
  const auto window = read_window(time);
  if (!window) return OnAir::No;
  const FloorDivision day = floor_divide(utc_seconds, kSecondsPerDay);
  const std::int64_t hhmm = day.remainder / 3'600 * 100 + day.remainder % 3'600 / 60;
  if (!contains(*window, hhmm)) return OnAir::No;
  // After midnight in a window that started the evening before, that evening's day counts.
  const bool started_yesterday = passes_midnight(*window) && hhmm <= window->end;
  const CalendarDay start_day = calendar_day(day.quotient - (started_yesterday ? 1 : 0));
  return both(days_allow(days, start_day), dates_allow(start_date, stop_date, start_day));
}

namespace {

// Seconds into the day of a clock time "HHMM" (2400 only as an end).
std::optional<std::int64_t> clock_seconds(std::string_view hhmm, bool end) {
  if (hhmm.size() != 4) return std::nullopt;
  for (char c : hhmm) {
    if (!is_digit(c)) return std::nullopt;
  }
  const int hours = (hhmm[0] - '0') * 10 + (hhmm[1] - '0');
  const int minutes = (hhmm[2] - '0') * 10 + (hhmm[3] - '0');
  if (minutes > 59 || hours > 24 || (hours == 24 && (minutes != 0 || !end))) return std::nullopt;
  return hours * 3'600 + minutes * 60;
}

}  // namespace

std::optional<Airing> next_airing(std::string_view time, std::string_view days, std::string_view start_date,
                                  std::string_view stop_date, std::int64_t after, std::int64_t latest) {
  const std::size_t hyphen = time.find('-');
  if (hyphen == std::string_view::npos) return std::nullopt;
  const auto begins = clock_seconds(time.substr(0, hyphen), false);
  const auto ends = clock_seconds(time.substr(hyphen + 1), true);
  if (!begins || !ends || *begins == *ends) return std::nullopt;
  // An end before the start passes midnight.
  const std::int64_t length = *ends > *begins ? *ends - *begins : *ends + kSecondsPerDay - *begins;
  // Dates without a year repeat every year: two years cover any that can come.
  constexpr std::int64_t kDaysSearched = 2 * 366;
  const std::int64_t first_day = floor_divide(after, kSecondsPerDay).quotient;
  for (std::int64_t day = first_day; day <= first_day + kDaysSearched; ++day) {
    const std::int64_t start = day * kSecondsPerDay + *begins;
    if (start > latest) return std::nullopt;
    if (start <= after) continue;
    const CalendarDay calendar = calendar_day(day);
    const OnAir allowed = both(days_allow(days, calendar), dates_allow(start_date, stop_date, calendar));
    if (allowed == OnAir::Unknown) return std::nullopt;
    if (allowed == OnAir::Yes) return Airing{start, start + length};
  }
  return std::nullopt;
}

}  // namespace ondalink::db
