/*
 * Finds the broadcast season a UTC date falls in and spells a season as its code or download path.
 * A season keeps the year it started in, so January 2026 belongs to B25.
 */
#include "database/eibi_season.hpp"

#include <cctype>

namespace ondalink::db {

namespace {

std::chrono::sys_days last_sunday(std::chrono::year year, std::chrono::month month) {
  using namespace std::chrono;
  return sys_days{year_month_weekday_last{year, month, weekday_last{Sunday}}};
}

std::string two_digits(int year) {
  // The second modulo keeps a negative year within 0 to 99: -1 gives -1, then 99.
  const int yy = ((year % 100) + 100) % 100;
  return {static_cast<char>('0' + yy / 10), static_cast<char>('0' + yy % 10)};
}

}  // namespace

std::string EibiSeason::code() const { return letter + two_digits(year); }

std::string EibiSeason::file_path() const {
  return "/dx/sked-" + std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(letter)))) +
         two_digits(year) + ".csv";
}

EibiSeason EibiSeason::previous() const {
  if (letter == 'A') return {'B', year - 1};
  return {'A', year};
}

EibiSeason season_on(std::chrono::sys_days date) {
  using namespace std::chrono;
  const year this_year = year_month_day{date}.year();
  const int number = static_cast<int>(this_year);
  // October is tested first, because a date past its last Sunday is past March's too.
  if (date >= last_sunday(this_year, October)) return {'B', number};
  if (date >= last_sunday(this_year, March)) return {'A', number};
  return {'B', number - 1};
}

}  // namespace ondalink::db
