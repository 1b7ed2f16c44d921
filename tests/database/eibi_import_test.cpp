/*
 * Checks the import in its two halves: decoding and parsing the schedule text into rows, and
 * replacing the stored table with them. The parsing tests go through parsed(), which turns the
 * rows into entries that can be compared whole. The database tests start from a table with one old
 * row and look at the stored count, the step that failed and the table itself, including while
 * another connection holds a lock or a snapshot.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "database/eibi_import.hpp"
#include "database/text_encoding.hpp"
#include "database_fixture.hpp"
#include "eibi_table.hpp"
#include "support/scratch_directory.hpp"

namespace ondalink::db {
namespace {

using test_support::eibi_table;
using test_support::fixture_schedule_rows;

// Copies each field into a string of its own, so the result does not depend on the text that was
// parsed. That lets callers hand parsed() a temporary, as the HTML case below does.
std::vector<EibiEntry> entries(const std::vector<ScheduleRow>& rows) {
  std::vector<EibiEntry> out;
  for (const auto& row : rows) {
    out.push_back(EibiEntry{row.frequency, std::string(row.station), std::string(row.time),
                            std::string(row.language), std::string(row.target), std::string(row.days),
                            std::string(row.start_date), std::string(row.stop_date)});
  }
  return out;
}

std::vector<EibiEntry> parsed(std::string_view text) { return entries(parse_schedule(text)); }

TEST(ScheduleLines, UsableLinesBecomeRowsAndTheRestIsLeftOut) {
  struct Case {
    std::string_view line;
    std::optional<EibiEntry> row;
  };
  // Counting from zero, field 0 is the frequency, 1 the time, 2 the days, 4 the station, 5 the
  // language, 6 the target, 9 the start date and 10 the stop date; the others are not stored.
  // Seven fields are the minimum. Kilohertz become hertz, so 6070.5 gives 6'070'500. Negative
  // numbers and nan give 0 and inf gives the largest integer, while text or a thousands comma
  // drops the line. Blanks, tabs and no-break spaces are trimmed at the ends of a field but kept
  // inside.
  const Case cases[] = {
      {"6070;0600-0700;Mo-Fr;D;Channel 292;E;WEu", EibiEntry{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "Mo-Fr", "", ""}},
      {"6070.5;0600-0700;;D;Channel 292;E;WEu;x;y;z", EibiEntry{6'070'500, "Channel 292", "0600-0700", "E", "WEu", "", "z", ""}},
      {"9420;2300-0100; Sa ;GRC;VoG;Gr;Eu;;1; 2610 ;0103;extra",
       EibiEntry{9'420'000, "VoG", "2300-0100", "Gr", "Eu", "Sa", "2610", "0103"}},
      {" 6070 ; 0600-0700 ;;; \tRadio  Caroline \u00A0; E ; WEu ",
       EibiEntry{6'070'000, "Radio  Caroline", "0600-0700", "E", "WEu", "", "", ""}},
      {"6070;;;;;;", EibiEntry{6'070'000, "", "", "", "", "", "", ""}},
      {"-5;t;;;s;l;g", EibiEntry{0, "s", "t", "l", "g", "", "", ""}},
      {"nan;t;;;s;l;g", EibiEntry{0, "s", "t", "l", "g", "", "", ""}},
      {"inf;t;;;s;l;g", EibiEntry{std::numeric_limits<std::uint64_t>::max(), "s", "t", "l", "g", "", "", ""}},
      {"1e-9;t;;;Chan\rnel;l;g", EibiEntry{0, "Chan\rnel", "t", "l", "g", "", "", ""}},
      {"kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62", std::nullopt},
      {"kHz;0600-0700;;;Channel 292;E;WEu", std::nullopt},
      {"khz;0600-0700;;;Channel 292;E;WEu", std::nullopt},
      {"6,070;0600-0700;;;Channel 292;E;WEu", std::nullopt},
      {"abc;0600-0700;;;Channel 292;E;WEu", std::nullopt},
      {"6070 kHz;0600-0700;;;Channel 292;E;WEu", std::nullopt},
      {"6070;0600-0700;;;Channel 292;E", std::nullopt},
      {"6070", std::nullopt},
      {"", std::nullopt},
      {" \t ", std::nullopt},
      {"<html><body>Not here; sorry</body></html>", std::nullopt},
  };
  for (const Case& c : cases) {
    const auto rows = parsed(c.line);
    if (c.row) {
      // ASSERT guards the rows[0] access on the next line.
      ASSERT_EQ(rows.size(), 1u) << testing::PrintToString(std::string(c.line));
      EXPECT_EQ(rows[0], *c.row) << testing::PrintToString(std::string(c.line));
    } else {
      EXPECT_TRUE(rows.empty()) << testing::PrintToString(std::string(c.line));
    }
  }
}

TEST(ScheduleLines, LineEndsAreLfOrCrLfAndTheLastLineNeedsNone) {
  const std::vector<EibiEntry> expected{{6'070'000, "A", "t", "l", "g", "", "", ""}, {7'000'000, "B", "t", "l", "g", "", "", ""}};
  EXPECT_EQ(parsed("6070;t;;;A;l;g\n7000;t;;;B;l;g"), expected);
  EXPECT_EQ(parsed("6070;t;;;A;l;g\r\n7000;t;;;B;l;g\r\n"), expected);
  // Empty lines before, between and after the rows are skipped and do not end the parsing.
  EXPECT_EQ(parsed("\r\n\n6070;t;;;A;l;g\n\n7000;t;;;B;l;g\n\n"), expected);
  // A lone CR does not end a line.
  EXPECT_EQ(parsed("6070;t;;;A;l;g\r7000;t;;;B;l;g").size(), 1u);
}

TEST(ScheduleFiles, UtfAndWindows1252WithEitherLineEndGiveTheSameRows) {
  for (const char* name : {"schedule_utf8_lf.csv", "schedule_utf8_crlf.csv", "schedule_cp1252_crlf.csv"}) {
    const std::string text = decode_schedule_text(test_support::read_text_file(test_support::fixture(name)));
    // Tells an unreadable or empty fixture apart from a parsing fault.
    ASSERT_FALSE(text.empty()) << name;
    EXPECT_EQ(parsed(text), fixture_schedule_rows()) << name;
  }
}

TEST(ScheduleFiles, HtmlBinaryAndHugeBodiesGiveNoRowsWithoutFailing) {
  // The body line has seven fields, enough for a row, but the first one is "<body><p>a" and not a
  // number, which is what rejects it.
  EXPECT_TRUE(parsed(decode_schedule_text("<!DOCTYPE html>\n<html><head><title>404</title></head>\n"
                                          "<body><p>a;b;c;d;e;f;g</p></body></html>\n"))
                  .empty());
  // 100 MB of every byte value but the semicolon, in lines of all lengths.
  std::string block(1u << 20, '\0');
  // A fixed seed gives the same bytes on every run, so a failure can be repeated. The top byte of
  // the state is used because the low bits of such a generator repeat after short periods.
  std::uint32_t state = 12345;
  for (char& c : block) {
    state = state * 1664525u + 1013904223u;
    c = static_cast<char>(state >> 24);
    // Without semicolons no line can reach seven fields, which makes an empty result certain
    // whatever the random bytes are.
    if (c == ';') c = '\n';
  }
  std::string body;
  // Reserving the full 100 MiB avoids repeated reallocation and copying while the block is
  // appended.
  body.reserve(100u << 20);
  for (int copy = 0; copy < 100; ++copy) body += block;
  const std::string text = decode_schedule_text(std::move(body));
  // Random bytes are not valid UTF-8, so this holds only if the decoder converted them and did not
  // pass them through.
  EXPECT_TRUE(is_valid_utf8(text));
  EXPECT_TRUE(parse_schedule(text).empty());
}

TEST(ScheduleFiles, TheRealScheduleImportsEveryLineWithItsAccents) {
  const auto path = test_support::real_schedule_file();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real schedule at " << path;
  const std::string text = decode_schedule_text(test_support::read_text_file(path));
  const auto rows = parsed(text);
  ASSERT_EQ(rows.size(), test_support::kRealScheduleLines);
  EXPECT_EQ(rows.front(), (EibiEntry{16'300, "VTX1 Indian Navy", "0000-2400", "", "SAs", "", "", ""}));
  const EibiEntry para{690'000, "Rádio Clube do Pará", "0000-2400", "P", "B", "", "", ""};
  EXPECT_NE(std::find(rows.begin(), rows.end(), para), rows.end());
  // U+FFFD is the replacement character; finding it would mean that a byte was lost in decoding.
  // ASSERT stops at the first such row instead of reporting thousands.
  for (const auto& row : rows) ASSERT_EQ(row.station.find("\uFFFD"), std::string::npos) << row.station;
}

class ScheduleReplace : public test_support::DatabaseFile {
 protected:
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
    test_support::add_eibi_rows(file, old_rows);
  }
  const std::vector<EibiEntry> old_rows{{1'000, "Old", "0000-2400", "E", "Eu", "", "", ""}};
};

TEST_F(ScheduleReplace, ReplacesTheTableAndCountsOnlyTheRowsStored) {
  // 1e16 kHz is 1e19 Hz. That still fits an unsigned 64-bit integer but exceeds SQLite's signed
  // maximum of about 9.22e18, so this row is left out while its neighbours are stored, and the
  // count is 2 and not 3.
  const std::string text =
      "6070;0600-0700;;D;Channel 292;E;WEu\n"
      "1e16;0600-0700;;D;beyond SQLite integers;E;WEu\n"
      "6070.5;0600-0700;;D;Channel 292;E;WEu\n";
  const auto replaced = replace_schedule(file, parse_schedule(text));
  ASSERT_TRUE(replaced.ok()) << replaced.error.message;
  EXPECT_EQ(replaced.stored, 2u);
  EXPECT_EQ(eibi_table(file), (std::vector<EibiEntry>{{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""},
                                                       {6'070'500, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}}));

  // An empty list is a valid schedule at this level and clears the table. A caller that wants to
  // keep the old rows has to check before calling.
  const auto emptied = replace_schedule(file, {});
  ASSERT_TRUE(emptied.ok());
  EXPECT_EQ(emptied.stored, 0u);
  EXPECT_TRUE(eibi_table(file).empty());
}

TEST_F(ScheduleReplace, TheRealScheduleIsStoredWhole) {
  const auto path = test_support::real_schedule_file();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real schedule at " << path;
  const std::string text = decode_schedule_text(test_support::read_text_file(path));
  const auto replaced = replace_schedule(file, parse_schedule(text));
  ASSERT_TRUE(replaced.ok()) << replaced.error.message;
  EXPECT_EQ(replaced.stored, test_support::kRealScheduleLines);
  // Counts in the database as well, so the test does not rest on the number replace_schedule()
  // reports about itself.
  EXPECT_EQ(number("SELECT COUNT(*) FROM eibi"), static_cast<std::int64_t>(test_support::kRealScheduleLines));
  EXPECT_EQ(number("SELECT COUNT(*) FROM eibi WHERE station = 'Rádio Clube do Pará'"), 1);
}

TEST_F(ScheduleReplace, AWriterHoldingTheFileCostsOneBusyTimeoutAndChangesNothing) {
  auto writer = Connection::open(file);
  ASSERT_TRUE(writer);
  // Takes the write lock without changing anything, so the replacement fails at its own Begin
  // step, before any old row is deleted.
  ASSERT_TRUE(writer->execute("BEGIN IMMEDIATE"));
  const auto rows = parse_schedule("6070;0600-0700;;D;Channel 292;E;WEu\n");
  const auto blocked = replace_schedule(file, rows, 200);
  EXPECT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.failed_step, ReplaceStep::Begin);
  ASSERT_TRUE(writer->execute("ROLLBACK"));
  EXPECT_EQ(eibi_table(file), old_rows);

  // The same rows go in once the lock is released, which shows that the lock alone caused the
  // failure.
  const auto replaced = replace_schedule(file, rows, 200);
  EXPECT_TRUE(replaced.ok());
  EXPECT_EQ(replaced.stored, 1u);
}

TEST_F(ScheduleReplace, ReadersKeepSeeingTheOldScheduleUntilTheCommit) {
  auto reader = Connection::open(file);
  ASSERT_TRUE(reader);
  // In WAL mode a writer can commit while a reader holds its snapshot. With a rollback journal the
  // open read transaction would block the commit and the replacement would time out.
  ASSERT_TRUE(reader->execute("PRAGMA journal_mode = WAL;"));
  ASSERT_TRUE(reader->execute("BEGIN"));
  auto count = reader->prepare("SELECT COUNT(*) FROM eibi");
  // BEGIN alone takes no snapshot in SQLite; the first read does. This step therefore has to come
  // before the replacement.
  ASSERT_EQ(count->step(), Statement::Step::Row);
  EXPECT_EQ(count->integer(0), 1);
  // Ends the statement but not the transaction, so the snapshot stays and the same statement can
  // be stepped again.
  count->reset();
  // The reader's snapshot stays open while the schedule is replaced.
  const auto replaced = replace_schedule(file, parse_schedule("6070;t;;;A;l;g\n7000;t;;;B;l;g\n"), 200);
  ASSERT_TRUE(replaced.ok()) << replaced.error.message;
  ASSERT_EQ(count->step(), Statement::Step::Row);
  EXPECT_EQ(count->integer(0), 1);
  count->reset();
  // Ends the reader's transaction and with it the old view of the table.
  ASSERT_TRUE(reader->execute("COMMIT"));
  EXPECT_EQ(eibi_table(file).size(), 2u);
}

TEST_F(ScheduleReplace, ADatabaseThatCannotBeOpenedIsReportedAsSuch) {
  const auto replaced = replace_schedule(scratch_->path() / "missing" / "memories.db", {});
  EXPECT_EQ(replaced.failed_step, ReplaceStep::Open);
  EXPECT_FALSE(replaced.error.message.empty());
}

}  // namespace
}  // namespace ondalink::db
