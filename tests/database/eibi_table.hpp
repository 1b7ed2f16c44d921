/*
 * Helpers that let tests write and read the eibi table directly, without the lookups or the import
 * in between. add_eibi_rows and eibi_table each open their own connection to the file, so rows
 * pass between them only through the database. The rest supplies expected rows and the paths of
 * test files.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "database/database.hpp"
#include "database/eibi_store.hpp"

namespace ondalink::test_support {

// The whole eibi table in insertion order, read straight from the file.
inline std::vector<EibiEntry> eibi_table(const std::filesystem::path& file) {
  std::vector<EibiEntry> rows;
  auto connection = db::Connection::open(file);
  // A database that cannot be opened looks the same to the caller as an empty table.
  if (!connection) return rows;
  auto statement = connection->prepare("SELECT " + std::string(db::kEibiColumns) + " FROM eibi ORDER BY id");
  if (!statement) return rows;
  while (statement->step() == db::Statement::Step::Row) {
    // Rows that do not decode are skipped, so the result can be shorter than the table.
    if (auto row = db::decode_eibi_row(*statement)) rows.push_back(*row);
  }
  return rows;
}

// Appends the rows to the eibi table.
inline void add_eibi_rows(const std::filesystem::path& file, const std::vector<EibiEntry>& rows) {
  auto connection = db::Connection::open(file);
  // ASSERT leaves only this function; the calling test carries on unless it checks for a fatal
  // failure.
  ASSERT_TRUE(connection) << connection.error().message;
  // One transaction for all rows: other connections see none of them before COMMIT.
  ASSERT_TRUE(connection->execute("BEGIN"));
  for (const EibiEntry& row : rows) {
    auto insert = connection->prepare(
        "INSERT INTO eibi (frequency, station, time, language, target, days, start_date, stop_date) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    ASSERT_TRUE(insert);
    // SQLite integers are signed, so a large unsigned frequency may not fit.
    ASSERT_TRUE(insert->bind_unsigned(1, row.frequency));
    insert->bind(2, row.station);
    insert->bind(3, row.time);
    insert->bind(4, row.language);
    insert->bind(5, row.target);
    insert->bind(6, row.days);
    insert->bind(7, row.start_date);
    insert->bind(8, row.stop_date);
    ASSERT_EQ(insert->step(), db::Statement::Step::Done);
  }
  ASSERT_TRUE(connection->execute("COMMIT"));
}

// The rows of the fixtures/schedule_* files, whatever their encoding and line ends.
inline std::vector<EibiEntry> fixture_schedule_rows() {
  // Œ, the dashes and the curly quotes have Windows-1252 codes where Latin-1 has control
  // characters, so confusing the two encodings shows up here.
  return {
      {690'000, "Rádio Clube do Pará", "0000-2400", "P", "B", "", "", ""},
      {4'885'000, "Rádio Nacional Amazônia", "0900-1100", "P", "SAm", "", "", ""},
      {6'070'000, "Channel 292", "0600-0700", "E", "WEu", "Mo-Fr", "", ""},
      {6'070'500, "Radio Österreich – Ö1 “Europa”", "2200-0200", "G", "Eu", "", "", ""},
      {9'420'000, "Voice of Greece – Œuvres", "1900-2000", "Gr", "Eu", "", "", ""},
  };
}

inline std::filesystem::path fixture(const std::string& name) {
  return std::filesystem::path(ONDALINK_DATABASE_FIXTURES) / name;
}

// The real schedule file, when this checkout has it beside it.
inline std::filesystem::path real_schedule_file() { return ONDALINK_EIBI_SAMPLE_FILE; }
// Tied to the contents of the sample file; replacing that file means updating this count.
inline constexpr std::size_t kRealScheduleLines = 9391;

}  // namespace ondalink::test_support
