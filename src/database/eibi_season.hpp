#pragma once

#include <chrono>
#include <string>

namespace ondalink::db {

// A schedule season: A (summer) starts on the last Sunday of March, B (winter) on
// the last Sunday of October and runs into the next year. The schedule server names
// its files after them, with the two-digit year the season started in.
struct EibiSeason {
  char letter = 'A';  // 'A' or 'B'
  int year = 2026;    // in full, of the season's start

  // "A26", "B25".
  std::string code() const;
  // "/dx/sked-a26.csv".
  std::string file_path() const;
  // B of the year before for an A season, A of the same year for a B season.
  EibiSeason previous() const;

  bool operator==(const EibiSeason&) const = default;
};

// The season in force on a UTC date.
EibiSeason season_on(std::chrono::sys_days date);

}  // namespace ondalink::db
