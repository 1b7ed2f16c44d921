/*
 * Checks which season a calendar day falls in, and the code and schedule path derived from it. A
 * code is A or B with the last two digits of the year, and the path carries it in lower case.
 */
#include <gtest/gtest.h>

#include "database/eibi_season.hpp"

namespace ondalink::db {
namespace {

using namespace std::chrono;

// A B season runs on into the next year under its old code: 1 January 2100 is still B99, and A00
// starts in March.
TEST(EibiSeasons, FollowTheLastSundaysOfMarchAndOctober) {
  struct Case {
    year_month_day date;
    std::string_view code;
  };
  // In 2026 the last Sundays are 29 March and 25 October; in 2027, 28 March.
  const Case cases[] = {
      {2026y / January / 1, "B25"},   {2026y / March / 28, "B25"},   {2026y / March / 29, "A26"},
      {2026y / July / 14, "A26"},     {2026y / October / 24, "A26"}, {2026y / October / 25, "B26"},
      {2026y / December / 15, "B26"}, {2027y / March / 27, "B26"},   {2027y / March / 28, "A27"},
      {2099y / November / 1, "B99"},  {2100y / January / 1, "B99"},  {2100y / April / 1, "A00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(season_on(sys_days{c.date}).code(), c.code) << static_cast<int>(c.date.year()) << "-"
                                                          << static_cast<unsigned>(c.date.month()) << "-"
                                                          << static_cast<unsigned>(c.date.day());
  }
}

TEST(EibiSeasons, NameTheirFileAndTheSeasonBefore) {
  const EibiSeason winter = season_on(sys_days{2026y / December / 15});
  EXPECT_EQ(winter.file_path(), "/dx/sked-b26.csv");
  EXPECT_EQ(winter.previous().file_path(), "/dx/sked-a26.csv");
  EXPECT_EQ(winter.previous().previous().code(), "B25");
  // Stepping back from A goes to B of the year before, here from 2100 to 2099, across the wrap of
  // the two-digit code.
  EXPECT_EQ((EibiSeason{'A', 2100}).previous().code(), "B99");
}

}  // namespace
}  // namespace ondalink::db
