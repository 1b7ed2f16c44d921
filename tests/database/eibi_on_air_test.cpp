/*
 * Checks two functions that answer questions about a schedule row: on_air_at(), whether it is on
 * the air at an instant, and next_airing(), when it next starts. Tables of hand-written cases fix
 * the meaning of time windows, days and dates. Those same tables then serve as the list of decided
 * forms, against which a fixture of day and date shapes and the real schedule are checked. The
 * last test holds the two functions against each other. Instants are seconds since 1970 in UTC,
 * built by utc().
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "database/eibi_on_air.hpp"
#include "eibi_table.hpp"
#include "support/scratch_directory.hpp"

namespace ondalink::db {

// Stands outside the unnamed namespace so that GoogleTest finds it by argument-dependent lookup
// and prints a name when a comparison fails.
std::ostream& operator<<(std::ostream& out, OnAir on_air) {
  switch (on_air) {
    case OnAir::No: return out << "No";
    case OnAir::Yes: return out << "Yes";
    case OnAir::Unknown: return out << "Unknown";
  }
  // Reached only by a value that is none of the enumerators. With no default label, a compiler can
  // warn when a new enumerator is not handled above.
  return out << "OnAir(" << static_cast<int>(on_air) << ")";
}

// Printed as half open because the end is the first second after the airing: 1300-1400 ends at
// 14:00:00.
std::ostream& operator<<(std::ostream& out, const Airing& airing) {
  return out << "[" << airing.start << ", " << airing.end << ")";
}

namespace {

// The default hour is noon, well away from midnight, so tests of days and dates do not depend on
// how windows are treated at the edges. Years before 1970 give negative results.
std::int64_t utc(int year, unsigned month, unsigned day, int hour = 12, int minute = 0) {
  using namespace std::chrono;
  const sys_seconds instant = sys_days{std::chrono::year{year} / month / day} + hours{hour} + minutes{minute};
  return instant.time_since_epoch().count();
}

// Monday 6 April 2026 is day 0; the week's days in the order of the patterns below.
std::int64_t noon_in_week(int day) { return utc(2026, 4, static_cast<unsigned>(6 + day)); }

// Days forms that name days of the week, with the days they allow, Monday first
// ("MTWTFSS", '-' where the broadcast is off).
struct WeekdayForm {
  std::string_view days;
  // Seven characters, one for each day from Monday, read by position; only '-' has a meaning to
  // the test, the letters are for the reader.
  std::string_view week;
};
// Ranges may wrap around the end of the week: We-Mo runs from Wednesday through Sunday to Monday
// and leaves out Tuesday only. Digits count from Monday as 1, so 156 is Monday, Friday and
// Saturday, and 5-2 runs from Friday to Tuesday. Commas join single days or ranges, and names may
// also follow each other directly, as in SaSu.
constexpr WeekdayForm kWeekdayForms[] = {
    {"", "MTWTFSS"},      {"Mo", "M------"},    {"Tu", "-T-----"},    {"We", "--W----"},
    {"Th", "---T---"},    {"Fr", "----F--"},    {"Sa", "-----S-"},    {"Su", "------S"},
    {"Mo-Fr", "MTWTF--"}, {"Mo-Sa", "MTWTFS-"}, {"Mo-Th", "MTWT---"}, {"Mo-We", "MTW----"},
    {"Tu-Sa", "-TWTFS-"}, {"Tu-Th", "-TWT---"}, {"Tu-Fr", "-TWTF--"}, {"Tu-We", "-TW----"},
    {"Tu-Su", "-TWTFSS"}, {"We-Fr", "--WTF--"}, {"We-Th", "--WT---"}, {"Th-Sa", "---TFS-"},
    {"Th-Fr", "---TF--"}, {"Th-Su", "---TFSS"}, {"Fr-Su", "----FSS"}, {"Fr-Sa", "----FS-"},
    {"We-Mo", "M-WTFSS"}, {"Th-Tu", "MT-TFSS"}, {"Su-Th", "MTWT--S"}, {"Su-Fr", "MTWTF-S"},
    {"Fr-Mo", "M---FSS"}, {"Su-Mo", "M-----S"}, {"Sa-Th", "MTWT-SS"}, {"Su-Tu", "MT----S"},
    {"Su-We", "MTW---S"}, {"Tu,Fr", "-T--F--"}, {"Tu,Th", "-T-T---"}, {"Th,Sa", "---T-S-"},
    {"Mo,We", "M-W----"}, {"Mo,Th", "M--T---"}, {"We,Fr", "--W-F--"}, {"Fr,Su", "----F-S"},
    {"Mo,Fr", "M---F--"}, {"We,Sa", "--W--S-"}, {"Tu,We", "-TW----"}, {"Tu,Sa", "-T---S-"},
    {"Th,Su", "---T--S"}, {"Tu,Su", "-T----S"}, {"We,Th", "--WT---"}, {"Mo,Su", "M-----S"},
    {"Th,Fr", "---TF--"}, {"Mo,Sa", "M----S-"}, {"We,Su", "--W---S"}, {"SaSu", "-----SS"},
    {"156", "M---FS-"},   {"157", "M---F-S"},   {"135", "M-W-F--"},   {"12356", "MTW-FS-"},
    {"2467", "-T-T-SS"},  {"247", "-T-T--S"},   {"246", "-T-T-S-"},   {"357", "--W-F-S"},
    {"2356", "-TW-FS-"},  {"13567", "M-W-FSS"}, {"1345", "M-WTF--"},  {"267", "-T---SS"},
    {"1235", "MTW-F--"},  {"MoWeFr", "M-W-F--"}, {"Mo-We,Sa", "MTW--S-"}, {"5-2", "MT--FSS"},
};

// Days forms whose meaning is not a set of days, or not clear at all.
constexpr std::string_view kUnknownDays[] = {"irr", "Test", "Tests", "LSB", "USB", "spur", "Last7"};

// Days forms that fall on dates: the nth weekday of the month or one date of the year.
struct CalendarCase {
  std::string_view days;
  std::int64_t instant;
  OnAir expected;
};
// "1.Sa" is the first Saturday of the month: 4 April 2026 qualifies, 11 April is the second and
// does not. "5Apr" is that date in any year. Pairs such as 10Oct on 1 October, or 1May on 11 May,
// catch a day number read with a digit too few or too many. Numbers or names out of range are
// Unknown, not No. A form seen in the real file needs a Yes entry here, since
// calendar_form_known() accepts nothing else.
const CalendarCase kCalendarCases[] = {
    {"1.Sa", utc(2026, 4, 4), OnAir::Yes},   {"1.Sa", utc(2026, 3, 7), OnAir::Yes},
    {"1.Sa", utc(2026, 8, 1), OnAir::Yes},   {"1.Sa", utc(2026, 4, 11), OnAir::No},
    {"1.Sa", utc(2026, 4, 3), OnAir::No},    {"1.Fr", utc(2026, 4, 3), OnAir::Yes},
    {"1.Fr", utc(2026, 4, 10), OnAir::No},   {"1.Su", utc(2026, 3, 1), OnAir::Yes},
    {"1.Su", utc(2026, 3, 8), OnAir::No},    {"2.Su", utc(2026, 4, 12), OnAir::Yes},
    {"2.Su", utc(2026, 4, 5), OnAir::No},    {"2.Su", utc(2026, 4, 19), OnAir::No},
    {"5Apr", utc(2026, 4, 5), OnAir::Yes},   {"5Apr", utc(2026, 4, 6), OnAir::No},
    {"5Apr", utc(2026, 5, 5), OnAir::No},    {"24Dec", utc(2026, 12, 24), OnAir::Yes},
    {"24Dec", utc(2026, 12, 23), OnAir::No}, {"10Oct", utc(2026, 10, 10), OnAir::Yes},
    {"10Oct", utc(2026, 10, 1), OnAir::No},  {"31May", utc(2026, 5, 31), OnAir::Yes},
    {"31May", utc(2026, 6, 1), OnAir::No},   {"1May", utc(2026, 5, 1), OnAir::Yes},
    {"1May", utc(2026, 5, 11), OnAir::No},   {"21Jun", utc(2026, 6, 21), OnAir::Yes},
    {"14Jun", utc(2026, 6, 14), OnAir::Yes}, {"20Jun", utc(2026, 6, 20), OnAir::Yes},
    {"22Jun", utc(2026, 6, 22), OnAir::Yes}, {"2Aug", utc(2026, 8, 2), OnAir::Yes},
    {"9Aug", utc(2026, 8, 9), OnAir::Yes},   {"2Apr", utc(2026, 4, 2), OnAir::Yes},
    {"3Apr", utc(2026, 4, 3), OnAir::Yes},   {"4Apr", utc(2026, 4, 4), OnAir::Yes},
    {"6Apr", utc(2026, 4, 6), OnAir::Yes},   {"7Apr", utc(2026, 4, 7), OnAir::Yes},
    {"4May", utc(2026, 5, 4), OnAir::Yes},   {"4May", utc(2026, 4, 5), OnAir::No},
    {"0Apr", utc(2026, 4, 1), OnAir::Unknown}, {"32Jan", utc(2026, 1, 31), OnAir::Unknown},
    {"6.Su", utc(2026, 3, 1), OnAir::Unknown}, {"1.Xx", utc(2026, 3, 1), OnAir::Unknown},
};

// Whole cases: windows across midnight with days, first and last dates of every
// shape the real file has, and the way unknown parts give way to known ones.
struct Case {
  std::string_view time;
  // The days apply to the day on which the window begins, even for the part after midnight.
  std::string_view days;
  // Day then month, so "0104" is 1 April. Empty means no lower bound.
  std::string_view start;
  // Same shape as the start, and it may be followed by four digits in square brackets, which do
  // not limit anything. Empty means no upper bound.
  std::string_view stop;
  std::int64_t instant;
  // No outranks Unknown and Unknown outranks Yes: one part that surely excludes the instant
  // settles the answer, even when another part cannot be read.
  OnAir expected;
};
// A window includes its closing minute, so 0600-0700 is still on at 07:00 and off at 07:01. For
// 2300-0100 on Sa, Sunday 12 April at 00:30 belongs to Saturday's broadcast and is Yes, while
// Saturday at 00:30 belongs to Friday's and is No. When the start date lies later in the year than
// the stop date, as in 0111 to 3103, the period runs over the new year. The start and stop texts
// are also the list of decided date shapes, so removing a case can make the fixture test below
// fail.
const Case kCases[] = {
    // The window as is_on_air reads it.
    {"0600-0700", "", "", "", utc(2026, 4, 6, 7, 0), OnAir::Yes},
    {"0600-0700", "", "", "", utc(2026, 4, 6, 7, 1), OnAir::No},
    {"0600-0700", "", "", "", utc(2026, 4, 6, 5, 59), OnAir::No},
    {"0000-2400", "", "", "", utc(2026, 4, 6, 23, 59), OnAir::Yes},
    {"", "", "", "", utc(2026, 4, 6, 0, 0), OnAir::No},
    {"0600-0700-0800", "", "", "", utc(2026, 4, 6, 6, 30), OnAir::No},
    {"-0700", "", "", "", utc(2026, 4, 6, 0, 0), OnAir::Yes},
    // A Saturday evening window runs into Sunday morning, not Saturday morning.
    {"2300-0100", "Sa", "", "", utc(2026, 4, 11, 23, 0), OnAir::Yes},
    {"2300-0100", "Sa", "", "", utc(2026, 4, 12, 0, 30), OnAir::Yes},
    {"2300-0100", "Sa", "", "", utc(2026, 4, 12, 1, 0), OnAir::Yes},
    {"2300-0100", "Sa", "", "", utc(2026, 4, 12, 1, 1), OnAir::No},
    {"2300-0100", "Sa", "", "", utc(2026, 4, 11, 0, 30), OnAir::No},
    {"2300-0100", "Sa", "", "", utc(2026, 4, 12, 23, 30), OnAir::No},
    {"2300-0100", "Su-Th", "", "", utc(2026, 4, 11, 0, 30), OnAir::No},
    {"2300-0100", "Su-Th", "", "", utc(2026, 4, 10, 0, 30), OnAir::Yes},
    // ... and its dates too.
    {"2300-0100", "", "", "3103", utc(2026, 4, 1, 0, 30), OnAir::Yes},
    {"2300-0100", "", "", "3103", utc(2026, 4, 1, 23, 30), OnAir::No},
    {"2300-0100", "", "0104", "", utc(2026, 4, 1, 0, 30), OnAir::No},
    {"2300-0100", "", "0104", "", utc(2026, 4, 1, 23, 30), OnAir::Yes},
    {"2300-0100", "1.Sa", "", "", utc(2026, 4, 5, 0, 30), OnAir::Yes},
    {"2300-0100", "24Dec", "0112", "2412", utc(2026, 12, 25, 0, 30), OnAir::Yes},
    {"2300-0100", "24Dec", "0112", "2412", utc(2026, 12, 24, 0, 30), OnAir::No},
    // Both dates included.
    {"0000-2400", "", "0104", "3006", utc(2026, 4, 1), OnAir::Yes},
    {"0000-2400", "", "0104", "3006", utc(2026, 6, 30), OnAir::Yes},
    {"0000-2400", "", "0104", "3006", utc(2026, 3, 31), OnAir::No},
    {"0000-2400", "", "0104", "3006", utc(2026, 7, 1), OnAir::No},
    {"0000-2400", "5Apr", "0504", "0504", utc(2026, 4, 5), OnAir::Yes},
    {"0000-2400", "", "2902", "2902", utc(2028, 2, 29), OnAir::Yes},
    {"0000-2400", "", "2902", "2902", utc(2028, 3, 1), OnAir::No},
    // Over the new year.
    {"0000-2400", "", "0111", "3103", utc(2026, 12, 15), OnAir::Yes},
    {"0000-2400", "", "0111", "3103", utc(2027, 1, 10), OnAir::Yes},
    {"0000-2400", "", "0111", "3103", utc(2026, 11, 1), OnAir::Yes},
    {"0000-2400", "", "0111", "3103", utc(2026, 3, 31), OnAir::Yes},
    {"0000-2400", "", "0111", "3103", utc(2026, 4, 1), OnAir::No},
    {"0000-2400", "", "0111", "3103", utc(2026, 10, 31), OnAir::No},
    // One bound: open on the other side.
    {"0000-2400", "", "2903", "", utc(2026, 3, 28), OnAir::No},
    {"0000-2400", "", "2903", "", utc(2026, 3, 29), OnAir::Yes},
    {"0000-2400", "", "2903", "", utc(2026, 12, 31), OnAir::Yes},
    {"0000-2400", "", "", "3006", utc(2026, 1, 1), OnAir::Yes},
    {"0000-2400", "", "", "3006", utc(2026, 7, 1), OnAir::No},
    // When the broadcast was last heard bounds nothing.
    {"0000-2400", "", "", "[0923]", utc(2026, 12, 31), OnAir::Yes},
    {"0000-2400", "", "", "3006[0725]", utc(2026, 6, 30), OnAir::Yes},
    {"0000-2400", "", "", "3006[0725]", utc(2026, 7, 1), OnAir::No},
    // Dates that do not read.
    {"0000-2400", "", "", "28021", utc(2026, 2, 1), OnAir::Unknown},
    {"0000-2400", "", "0107", "3107f", utc(2026, 7, 15), OnAir::Unknown},
    {"0000-2400", "", "3202", "", utc(2026, 7, 15), OnAir::Unknown},
    {"0000-2400", "", "0113", "", utc(2026, 7, 15), OnAir::Unknown},
    {"0000-2400", "", "", "3006[0725", utc(2026, 7, 15), OnAir::Unknown},
    {"0000-2400", "", "", "3006[07x5]", utc(2026, 7, 15), OnAir::Unknown},
    {"0000-2400", "", "", "+106", utc(2026, 5, 1), OnAir::Unknown},
    // Whatever is known to exclude the instant wins over what cannot be read.
    {"0000-2400", "Sa", "0107", "3107f", utc(2026, 7, 13), OnAir::No},
    {"0000-2400", "Sa", "0107", "3107f", utc(2026, 7, 11), OnAir::Unknown},
    {"0000-2400", "irr", "0104", "3006", utc(2026, 7, 15), OnAir::No},
    {"0000-2400", "irr", "0104", "3006", utc(2026, 5, 15), OnAir::Unknown},
    {"1000-1100", "irr", "", "28021", utc(2026, 2, 1), OnAir::No},
    {"", "irr", "", "", utc(2026, 2, 1), OnAir::No},
    // Days forms out of the grammar.
    {"0000-2400", "Mo-", "", "", utc(2026, 4, 6), OnAir::Unknown},
    {"0000-2400", "Mo,", "", "", utc(2026, 4, 6), OnAir::Unknown},
    {"0000-2400", ",Mo", "", "", utc(2026, 4, 6), OnAir::Unknown},
    {"0000-2400", "mo", "", "", utc(2026, 4, 6), OnAir::Unknown},
    {"0000-2400", "08", "", "", utc(2026, 4, 6), OnAir::Unknown},
    // Before 1970 and far ahead, in leap years of every kind.
    {"2300-2400", "We", "3112", "3112", utc(1969, 12, 31, 23, 30), OnAir::Yes},
    {"2300-0100", "We", "", "", utc(1970, 1, 1, 0, 30), OnAir::Yes},
    {"0000-2400", "Tu", "2902", "2902", utc(2400, 2, 29), OnAir::Yes},
    {"0000-2400", "", "0103", "0103", utc(2100, 3, 1), OnAir::Yes},
    {"0000-2400", "Su", "2902", "", utc(1600, 2, 29), OnAir::No},
    {"0000-2400", "Tu", "2902", "2902", utc(1600, 2, 29), OnAir::Yes},
    {"0000-2400", "", "", "", std::numeric_limits<std::int64_t>::min(), OnAir::Yes},
    {"0000-2400", "", "", "", std::numeric_limits<std::int64_t>::max(), OnAir::Yes},
};

bool weekday_form_known(std::string_view days) {
  return std::any_of(std::begin(kWeekdayForms), std::end(kWeekdayForms),
                     [&](const WeekdayForm& form) { return form.days == days; });
}

bool unknown_days(std::string_view days) {
  return std::find(std::begin(kUnknownDays), std::end(kUnknownDays), days) != std::end(kUnknownDays);
}

bool calendar_form_known(std::string_view days) {
  // A form listed only with No or Unknown does not count: a Yes proves that the form was
  // understood, while a No could also come from a misreading.
  return std::any_of(std::begin(kCalendarCases), std::end(kCalendarCases),
                     [&](const CalendarCase& c) { return c.days == days && c.expected == OnAir::Yes; });
}

TEST(OnAirAt, DaysOfTheWeekInEveryForm) {
  for (const WeekdayForm& form : kWeekdayForms) {
    for (int day = 0; day < 7; ++day) {
      const OnAir expected = form.week[static_cast<std::size_t>(day)] == '-' ? OnAir::No : OnAir::Yes;
      // The window covers the whole day and both dates are empty, so the days form alone decides
      // the answer.
      EXPECT_EQ(on_air_at("0000-2400", form.days, "", "", noon_in_week(day)), expected)
          << '"' << form.days << "\" on day " << day << " of the week";
    }
  }
}

TEST(OnAirAt, DaysOnDatesOfTheMonthOrYear) {
  for (const CalendarCase& c : kCalendarCases) {
    EXPECT_EQ(on_air_at("0000-2400", c.days, "", "", c.instant), c.expected) << c.days << " at " << c.instant;
  }
}

TEST(OnAirAt, UnclearDaysAreUnknownInsideTheWindowOnly) {
  for (std::string_view days : kUnknownDays) {
    EXPECT_EQ(on_air_at("0600-0700", days, "", "", utc(2026, 4, 6, 6, 30)), OnAir::Unknown) << days;
    // The same row outside its window is No, because the time excludes the instant before the
    // unclear days matter.
    EXPECT_EQ(on_air_at("0600-0700", days, "", "", utc(2026, 4, 6, 8, 0)), OnAir::No) << days;
  }
}

TEST(OnAirAt, WindowDaysAndDatesTogether) {
  for (const Case& c : kCases) {
    EXPECT_EQ(on_air_at(c.time, c.days, c.start, c.stop, c.instant), c.expected)
        << '"' << c.time << "\" \"" << c.days << "\" \"" << c.start << "\" \"" << c.stop << "\" at " << c.instant;
  }
}

// Every days form and date shape of the real schedule, kept in the fixture, has a
// decided answer above.
TEST(OnAirAt, EveryFormOfTheRealScheduleIsDecided) {
  // The sets and loop variables below hold views, and those taken from this text stay valid only
  // while the string lives.
  const std::string text = test_support::read_text_file(test_support::fixture("eibi_day_forms.txt"));
  std::set<std::string_view> starts;
  std::set<std::string_view> stops;
  for (const Case& c : kCases) {
    starts.insert(c.start);
    stops.insert(c.stop);
  }
  std::size_t days_forms = 0;
  std::string_view rest = text;
  while (!rest.empty()) {
    // On a last line without a newline, find() returns npos: substr() then takes the rest, and the
    // whole remainder is removed, which ends the loop.
    const std::size_t end = rest.find('\n');
    const std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (line.starts_with("days:")) {
      const std::string_view days = line.substr(5);
      ++days_forms;
      EXPECT_TRUE(weekday_form_known(days) || calendar_form_known(days) || unknown_days(days)) << days;
    } else if (line.starts_with("start:")) {
      // Compared as exact text: a date shape counts as decided only if the very same string
      // appears in kCases.
      EXPECT_TRUE(starts.contains(line.substr(6))) << line;
    } else if (line.starts_with("stop:")) {
      EXPECT_TRUE(stops.contains(line.substr(5))) << line;
    } else {
      // An unknown prefix fails the test, so a mistyped fixture line cannot be passed over in
      // silence.
      ADD_FAILURE() << "unexpected fixture line: " << line;
    }
  }
  // Without this, an empty fixture would let the test pass with nothing checked.
  EXPECT_GT(days_forms, 0U);
}

// The lines of a schedule file after its header, without their line ends.
std::vector<std::string_view> schedule_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // Removes the header with its newline. If there is no newline, npos + 1 wraps to 0 and nothing
  // is removed, so the single line is kept as data; min() keeps the count within the text.
  text.remove_prefix(std::min(text.size(), text.find('\n') + 1));
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

// Keeps empty fields, so n semicolons always give n + 1 entries and the column numbers stay fixed;
// an empty line gives one empty field. Nothing is trimmed.
std::vector<std::string_view> fields(std::string_view line) {
  std::vector<std::string_view> out;
  for (;;) {
    const std::size_t semicolon = line.find(';');
    out.push_back(line.substr(0, semicolon));
    if (semicolon == std::string_view::npos) return out;
    line.remove_prefix(semicolon + 1);
  }
}

// Every row of the real schedule, each hour of a week: the only rows that are ever
// Unknown are those whose days or dates are of a kind decided as unclear above.
TEST(OnAirAt, EveryRowOfTheRealSchedule) {
  const auto path = test_support::real_schedule_file();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real schedule at " << path;
  const std::string text = test_support::read_text_file(path);
  std::set<std::string_view> unreadable_dates;
  for (const Case& c : kCases) {
    // Only cases with empty days are taken, because there the Unknown can come from nothing but
    // the dates.
    if (c.expected == OnAir::Unknown && c.days.empty()) {
      unreadable_dates.insert(c.start);
      unreadable_dates.insert(c.stop);
    }
  }
  // Most cases leave one date empty. If the empty string stayed in the set, a row with an open
  // date would pass as unreadable and the check below would lose its force.
  unreadable_dates.erase("");

  std::size_t rows = 0;
  std::size_t unknown_rows = 0;
  std::size_t answers[3] = {};
  for (const std::string_view line : schedule_lines(text)) {
    const auto row = fields(line);
    // Column 10, the stop date, is the last one read below, so eleven fields are needed.
    ASSERT_GE(row.size(), 11U) << line;
    ++rows;
    bool ever_unknown = false;
    // 168 instants, from Monday at 00:30 in steps of 3'600 seconds. The half hour keeps them off
    // the full hours, where one window's closing minute meets the next window's first.
    for (int hour = 0; hour < 7 * 24; ++hour) {
      const OnAir on_air = on_air_at(row[1], row[2], row[9], row[10], utc(2026, 4, 6, 0, 30) + hour * 3'600);
      // Uses the enum value as index; the printed line further down relies on No being 0, Yes 1
      // and Unknown 2.
      ++answers[static_cast<std::size_t>(on_air)];
      ever_unknown = ever_unknown || on_air == OnAir::Unknown;
    }
    if (ever_unknown) {
      ++unknown_rows;
      // One unclear column is enough to explain an Unknown. A row that fails here has a form that
      // on_air_at() cannot read and that nobody has decided on above.
      EXPECT_TRUE(unknown_days(row[2]) || unreadable_dates.contains(row[9]) || unreadable_dates.contains(row[10]))
          << line;
    }
  }
  EXPECT_EQ(rows, test_support::kRealScheduleLines);
  EXPECT_GT(answers[static_cast<std::size_t>(OnAir::Yes)], 0U);
  EXPECT_GT(answers[static_cast<std::size_t>(OnAir::No)], 0U);
  const double unknown_share = 100.0 * static_cast<double>(unknown_rows) / static_cast<double>(rows);
  // Puts the number into GoogleTest's report, where it can be compared from run to run.
  RecordProperty("unknown_rows", static_cast<int>(unknown_rows));
  std::cout << "Unknown at some hour of the week: " << unknown_rows << " of " << rows << " rows (" << unknown_share
            << " %); answers Yes " << answers[1] << ", No " << answers[0] << ", Unknown " << answers[2] << '\n';
}

// From Monday 6 April 2026 at noon, within a week and a day unless the case says otherwise.
TEST(NextAiring, IsTheFirstStartAfterTheInstantOnADayTheScheduleAllows) {
  constexpr std::int64_t kDay = 86'400;
  const std::int64_t monday_noon = utc(2026, 4, 6);
  struct Case {
    std::string_view time, days, start_date, stop_date;
    // How far after Monday noon a start may lie, in days; the airing's end may lie beyond it.
    std::int64_t days_ahead;
    std::optional<Airing> expected;
  };
  // The start must lie strictly after the instant, so a 1200 start at Monday noon gives Tuesday's.
  // The first Saturday of April has passed by then, so 1.Sa finds nothing within 8 days but finds
  // 2 May within 60. Unclear days or unreadable dates give no airing, and neither does a time that
  // is incomplete, out of range or of zero length: 1300-1460 fails on its minutes and 1300-2401
  // goes past the end of the day, whereas 2400 is allowed as an end.
  const Case cases[] = {
      {"1300-1400", "", "", "", 8, Airing{utc(2026, 4, 6, 13), utc(2026, 4, 6, 14)}},
      {"1100-1200", "", "", "", 8, Airing{utc(2026, 4, 7, 11), utc(2026, 4, 7, 12)}},  // today's has begun
      {"1200-1300", "", "", "", 8, Airing{utc(2026, 4, 7, 12), utc(2026, 4, 7, 13)}},  // begins at the instant
      {"2300-0100", "Fr", "", "", 8, Airing{utc(2026, 4, 10, 23), utc(2026, 4, 11, 1)}},
      {"0000-2400", "Sa", "", "", 8, Airing{utc(2026, 4, 11, 0), utc(2026, 4, 12, 0)}},
      {"1330-1345", "Tu,Th", "", "", 8, Airing{utc(2026, 4, 7, 13, 30), utc(2026, 4, 7, 13, 45)}},
      {"1300-1400", "1.Sa", "", "", 8, std::nullopt},
      {"1300-1400", "1.Sa", "", "", 60, Airing{utc(2026, 5, 2, 13), utc(2026, 5, 2, 14)}},
      {"1300-1400", "", "2004", "", 30, Airing{utc(2026, 4, 20, 13), utc(2026, 4, 20, 14)}},
      {"1300-1400", "Mo-Fr", "", "0504", 8, std::nullopt},  // ended yesterday: not before next year
      {"1300-1400", "", "0110", "3103", 200, Airing{utc(2026, 10, 1, 13), utc(2026, 10, 1, 14)}},
      {"1300-1400", "", "3102", "3102", 800, std::nullopt},  // a day that never comes
      {"1300-1400", "irr", "", "", 8, std::nullopt},
      {"1300-1400", "Test", "", "", 8, std::nullopt},
      {"1300-1400", "Mo", "", "0205[0423]", 8, Airing{utc(2026, 4, 6, 13), utc(2026, 4, 6, 14)}},
      {"1300-1400", "", "x", "", 8, std::nullopt},  // dates it cannot read
      {"1300", "", "", "", 8, std::nullopt},
      {"1300-1400-1500", "", "", "", 8, std::nullopt},
      {"2400-0100", "", "", "", 8, std::nullopt},
      {"1300-1460", "", "", "", 8, std::nullopt},
      {"1300-2401", "", "", "", 8, std::nullopt},
      {"13a0-1400", "", "", "", 8, std::nullopt},
      {"1300-1300", "", "", "", 8, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_airing(c.time, c.days, c.start_date, c.stop_date, monday_noon, monday_noon + c.days_ahead * kDay),
              c.expected)
        << c.time << " " << c.days << " " << c.start_date << "-" << c.stop_date;
  }
  // The latest start allowed is included.
  EXPECT_EQ(next_airing("1300-1400", "", "", "", monday_noon, utc(2026, 4, 6, 13)),
            (Airing{utc(2026, 4, 6, 13), utc(2026, 4, 6, 14)}));
  // One second less and the 13:00 start lies past the limit, which fixes the bound exactly.
  EXPECT_EQ(next_airing("1300-1400", "", "", "", monday_noon, utc(2026, 4, 6, 13) - 1), std::nullopt);
}

// Each airing found for a row of the real schedule is on the air, as on_air_at says, from
// its first minute to its last, and rows whose days cannot tell get none.
TEST(NextAiring, AgreesWithOnAirAtOnEveryRowOfTheRealSchedule) {
  const auto path = test_support::real_schedule_file();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real schedule at " << path;
  const std::string text = test_support::read_text_file(path);
  const std::int64_t from = utc(2026, 4, 6, 0, 30);
  std::size_t found = 0;
  for (const std::string_view line : schedule_lines(text)) {
    const auto row = fields(line);
    ASSERT_GE(row.size(), 11U) << line;
    // Eight days hold at least one start of any broadcast that airs weekly within its dates, even
    // if this week's has just begun.
    const auto airing = next_airing(row[1], row[2], row[9], row[10], from, from + 8 * 86'400);
    // Finding nothing is a valid answer for a single row; the count at the end makes sure it does
    // not happen too often.
    if (!airing) continue;
    ++found;
    EXPECT_FALSE(unknown_days(row[2])) << line;
    EXPECT_EQ(on_air_at(row[1], row[2], row[9], row[10], airing->start), OnAir::Yes) << line;
    // The end is exclusive, so the last minute on the air begins 60 seconds before it.
    EXPECT_EQ(on_air_at(row[1], row[2], row[9], row[10], airing->end - 60), OnAir::Yes) << line;
  }
  // A floor of 80 percent, computed by multiplying first because the division is integral: 9391 *
  // 8 / 10 gives 7512. It catches a next_airing() that finds almost nothing, which the loop alone
  // would accept.
  EXPECT_GT(found, test_support::kRealScheduleLines * 8 / 10);  // 8 318 of 9 391 when written
}

}  // namespace
}  // namespace ondalink::db
