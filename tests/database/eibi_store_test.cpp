/*
 * Runs the schedule lookups against a database file and checks is_on_air on plain values. Lookup
 * tests fill the eibi table through add and compare what search_eibi or find_probable_stations
 * returns. The text given to search_eibi selects the search: blank text lists around the tuned
 * frequency, a number lists around that many kilohertz, and other text matches station names.
 * Several tests insert their rows out of order, so that a missing sort by frequency would show.
 */
#include <gtest/gtest.h>

#include <limits>

#include "database/eibi_store.hpp"
#include "database_fixture.hpp"
#include "eibi_table.hpp"

namespace ondalink::db {
namespace {

// Lies above the signed 64-bit range of SQLite integers, so no stored integer can equal it.
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

// Keeps order and duplicates, so comparing its result also checks the sorting.
std::vector<std::uint64_t> frequencies(const std::vector<EibiEntry>& rows) {
  std::vector<std::uint64_t> out;
  for (const auto& row : rows) out.push_back(row.frequency);
  return out;
}

EibiEntry at(std::uint64_t hz, std::string station = "Station") {
  return EibiEntry{hz, std::move(station), "0000-2400", "E", "Eu", "", "", ""};
}

// SetUp lets the base class finish first, then runs init_database on its file, so that add finds
// an eibi table to insert into.
class EibiLookup : public test_support::DatabaseFile {
 protected:
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
  }
  void add(const std::vector<EibiEntry>& rows) { test_support::add_eibi_rows(file, rows); }
};

TEST_F(EibiLookup, BlankTextListsTheScheduleWithin100KilohertzOfTheTunedFrequency) {
  add({at(130'001), at(130'000), at(0), at(6'070'000), at(5'970'000), at(6'170'000), at(5'969'999),
       at(6'170'001)});
  // The window would start at 30'000 - 100'000, below zero. It is cut off at 0 and not wrapped
  // round, while its upper end stays at 130'000 and leaves out 130'001.
  EXPECT_EQ(frequencies(search_eibi(file, "", 30'000)), (std::vector<std::uint64_t>{0, 130'000}));
  // The no-break space and the ideographic space count as blank too, not just the ASCII ones.
  for (const std::string_view blank : {"", "   ", "\t", "\u00A0\u3000"}) {
    EXPECT_EQ(frequencies(search_eibi(file, blank, 6'070'000)),
              (std::vector<std::uint64_t>{5'970'000, 6'070'000, 6'170'000}))
        << testing::PrintToString(std::string(blank));
  }
}

TEST_F(EibiLookup, ANumberIsTakenAsKilohertzWithin10KilohertzOfIt) {
  add({at(6'059'999), at(6'060'000), at(6'060'500), at(6'070'000), at(6'080'000), at(6'080'500),
       at(6'080'501), at(0), at(10'000), at(10'001)});
  struct Case {
    std::string_view text;
    std::vector<std::uint64_t> expected;
  };
  // 6070.5 kHz is 6'070'500 Hz, so its window runs from 6'060'500 to 6'080'500 and drops both
  // 6'060'000 and 6'080'501. Negative numbers and nan search around 0: had -5 kept its value, the
  // window would end at 5'000 and miss the row at 10'000.
  const Case cases[] = {
      {"6070", {6'060'000, 6'060'500, 6'070'000, 6'080'000}},
      {"+6070", {6'060'000, 6'060'500, 6'070'000, 6'080'000}},
      {"6.07e3", {6'060'000, 6'060'500, 6'070'000, 6'080'000}},
      {"6070.5", {6'060'500, 6'070'000, 6'080'000, 6'080'500}},
      {"-5", {0, 10'000}},
      {"nan", {0, 10'000}},
      {"0.0001", {0, 10'000}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(frequencies(search_eibi(file, c.text, 14'000'000)), c.expected) << c.text;
  }
}

TEST_F(EibiLookup, AWindowBeyondSqliteIntegersGivesAnEmptyListNotAnError) {
  add({at(6'070'000), at(static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))});
  // 1e16 kHz is 1e19 Hz, which fits an unsigned 64-bit integer but not a signed one. 1e400 is too
  // large even for a double.
  for (const std::string_view text : {"inf", "Infinity", "1e400", "1e16"}) {
    EXPECT_TRUE(search_eibi(file, text, 6'070'000).empty()) << text;
  }
  // Adding the window's width to kMax would wrap round to a small number in unsigned arithmetic
  // and could match low rows.
  EXPECT_TRUE(search_eibi(file, "", kMax).empty());
  EXPECT_TRUE(find_probable_stations(file, kMax).empty());
  // Just inside the signed range the row at its top is found.
  EXPECT_EQ(find_probable_stations(file, std::numeric_limits<std::int64_t>::max() - 2000).size(), 1u);
}

TEST_F(EibiLookup, OtherTextSearchesStationNamesAsTyped) {
  // The searches below pass 0 as the tuned frequency and still find rows from 4 to 9 MHz, so a
  // name search is not limited by it.
  add({at(9'000'000, "RADIO Exterior"), at(7'000'000, "Radio Taiwan"), at(8'000'000, "radio 6070"),
       at(6'000'000, "Channel 292"), at(5'000'000, "Rádio Nacional"), at(4'000'000, "O'Brien 50% FM")});
  // LIKE ignores the case of ASCII letters only.
  EXPECT_EQ(frequencies(search_eibi(file, "radio", 0)),
            (std::vector<std::uint64_t>{7'000'000, 8'000'000, 9'000'000}));
  EXPECT_EQ(frequencies(search_eibi(file, "RÁDIO", 0)), (std::vector<std::uint64_t>{}));
  // Untrimmed: a blank before a number makes it a name, not a frequency.
  EXPECT_EQ(frequencies(search_eibi(file, " 6070", 0)), (std::vector<std::uint64_t>{8'000'000}));
  // The trailing blank belongs to the pattern: one blank fits "Channel 292", two fit nothing.
  EXPECT_EQ(frequencies(search_eibi(file, "Channel ", 0)), (std::vector<std::uint64_t>{6'000'000}));
  EXPECT_EQ(frequencies(search_eibi(file, "Channel  ", 0)), (std::vector<std::uint64_t>{}));
  // Wildcards keep their meaning; quotes are only text.
  EXPECT_EQ(frequencies(search_eibi(file, "R_dio T", 0)), (std::vector<std::uint64_t>{7'000'000}));
  EXPECT_EQ(frequencies(search_eibi(file, "O'Brien 50%", 0)), (std::vector<std::uint64_t>{4'000'000}));
  EXPECT_TRUE(search_eibi(file, "x'; DROP TABLE eibi; --", 0).empty());
  // The text above was matched as data and not run as SQL, so all six rows remain.
  EXPECT_EQ(number("SELECT COUNT(*) FROM eibi"), 6);
}

TEST_F(EibiLookup, TheSearchListStopsAt50InFrequencyOrder) {
  std::vector<EibiEntry> rows;
  for (std::uint64_t i = 60; i > 0; --i) rows.push_back(at(6'000'000 + i * 100));
  add(rows);
  // Each text matches all 60 rows: 6005 spans 5'995'000 to 6'015'000, and blank text spans 100 kHz
  // either side of 6'003'000. The limit therefore keeps the 50 lowest frequencies, 6'000'100 to
  // 6'005'000, not the 50 nearest to the one asked for.
  for (const std::string_view text : {"%", "", "6005"}) {
    const auto found = search_eibi(file, text, 6'003'000);
    // Has to stop the test on a mismatch, because front and back need a list that is not empty.
    ASSERT_EQ(found.size(), kSearchLimit) << text;
    EXPECT_EQ(found.front().frequency, 6'000'100u) << text;
    EXPECT_EQ(found.back().frequency, 6'005'000u) << text;
  }
}

TEST_F(EibiLookup, ProbableStationsAreAllThoseWithin2KilohertzBothEndsIncluded) {
  std::vector<EibiEntry> rows{at(6'067'999), at(6'068'000), at(6'072'000), at(6'072'001), at(0), at(2'000),
                              at(2'001)};
  // Sixty rows at the centre and one at each end make 62, more than the 50 that search_eibi would
  // return.
  for (int i = 0; i < 60; ++i) rows.push_back(at(6'070'000, "Station " + std::to_string(i)));
  add(rows);
  const auto probable = find_probable_stations(file, 6'070'000);
  ASSERT_EQ(probable.size(), 62u) << "no length limit";
  EXPECT_EQ(probable.front().frequency, 6'068'000u);
  EXPECT_EQ(probable.back().frequency, 6'072'000u);
  EXPECT_EQ(frequencies(find_probable_stations(file, 0)), (std::vector<std::uint64_t>{0, 2'000}));
}

TEST_F(EibiLookup, RowsThatDoNotDecodeAreLeftOutAndAMissingDatabaseGivesNothing) {
  // Written as SQL because the unsigned frequency and text fields of EibiEntry cannot carry a
  // negative, fractional, text or blob value.
  sql("INSERT INTO eibi (frequency, station, time, language, target) VALUES "
      "(6070000, 'good', '0600-0700', 'E', 'WEu'), (-6070, 'negative', '', '', ''),"
      "(6070000.5, 'real', '', '', ''), ('6070 kHz', 'text', '', '', ''), (6071000, X'00FF', '', '', '')");
  const auto found = search_eibi(file, "%", 0);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0], (EibiEntry{6'070'000, "good", "0600-0700", "E", "WEu", "", "", ""}));
  // 6070000.5 and 6071000 lie inside the 2 kHz window, so it is decoding that drops them, not the
  // range.
  EXPECT_EQ(find_probable_stations(file, 6'070'000).size(), 1u);

  // SQLite can create a missing file but not a missing folder, so this path cannot be opened.
  const auto missing = scratch_->path() / "no such folder" / "memories.db";
  EXPECT_TRUE(search_eibi(missing, "", 6'070'000).empty());
  EXPECT_TRUE(search_eibi(missing, "radio", 6'070'000).empty());
  EXPECT_TRUE(find_probable_stations(missing, 6'070'000).empty());
}

TEST(OnAir, WindowsAreInclusiveAndMayCrossMidnight) {
  struct Case {
    std::string_view time;
    int hour;
    int minute;
    bool on_air;
  };
  // The text must split into exactly two parts at the dash. A part that is empty or does not read
  // as a number counts as 0: "06h-0700" acts as 0000 to 0700, and "1200-" as 1200 to 0000. A start
  // later than its end crosses midnight, so "2200-0200" holds from 2200 on or up to 0200.
  const Case cases[] = {
      {"0600-0700", 6, 0, true},    {"0600-0700", 6, 30, true},  {"0600-0700", 7, 0, true},
      {"0600-0700", 5, 59, false},  {"0600-0700", 7, 1, false},  {"2200-0200", 23, 10, true},
      {"2200-0200", 1, 59, true},   {"2200-0200", 2, 0, true},   {"2200-0200", 22, 0, true},
      {"2200-0200", 12, 0, false},  {"2200-0200", 2, 1, false},  {"0000-2400", 0, 0, true},
      {"0000-2400", 23, 59, true},  {"", 12, 0, false},          {"1600", 16, 0, false},
      {"0600-0700-0800", 6, 30, false}, {"-", 0, 0, true},       {"-0700", 0, 0, true},
      {"-0700", 7, 0, true},        {"-0700", 7, 1, false},      {"+0600-+0700", 6, 30, true},
      {"06h-0700", 0, 0, true},     {"06h-0700", 7, 1, false},   {" 0600-0700", 3, 0, true},
      {"1200-", 12, 0, true},       {"1200-", 0, 0, true},       {"1200-", 11, 59, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_on_air(c.time, c.hour, c.minute), c.on_air) << c.time << " at " << c.hour << ":" << c.minute;
  }
}

}  // namespace
}  // namespace ondalink::db
