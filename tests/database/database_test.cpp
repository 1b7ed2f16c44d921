/*
 * Checks how init_database brings a database file to its current state: a new file gets the schema
 * and the built-in memories, an older one gains its missing columns and keeps its rows, and an
 * unusable one gives an empty list. Older layouts are made with raw SQL before the first
 * init_database call, and results are read through the stores or by direct queries.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "database/database.hpp"
#include "database/eibi_store.hpp"
#include "database_fixture.hpp"

namespace ondalink::db {
namespace {

using Database = test_support::DatabaseFile;

// In each row of table_info, column 0 is the position and column 1 the name, and rows come in the
// order of the table's columns.
std::vector<std::string> column_names(const std::filesystem::path& file) {
  std::vector<std::string> names;
  auto connection = Connection::open(file);
  auto statement = connection->prepare("PRAGMA table_info(memories)");
  while (statement->step() == Statement::Step::Row) names.push_back(*statement->text(1));
  return names;
}

TEST_F(Database, FirstStartCreatesTheSchemaAndTheBuiltInMemoriesInOrder) {
  const auto memories = init_database(file);
  ASSERT_TRUE(std::filesystem::exists(file));
  // Three tables and one index make 4.
  EXPECT_EQ(number("SELECT COUNT(*) FROM sqlite_master WHERE name IN ('memories','eibi','settings','idx_eibi_freq')"), 4);
  EXPECT_EQ(column_names(file),
            (std::vector<std::string>{"id", "category", "name", "frequency", "mode", "is_data", "filter", "preamp"}));

  ASSERT_EQ(memories.size(), 23u);
  EXPECT_EQ(memories.front().category, "⏰ SIGNAUX HORAIRES");
  EXPECT_EQ(memories.front().frequency, 3'330'000u);
  EXPECT_EQ(memories.front().name, "CHU Canada (Standard)");
  EXPECT_EQ(memories.front().mode, Mode::Am);
  // Categories in byte order: ⏰ (E2 8F), ✈️ (E2 9C), 📻 (F0 9F 93), 🔴 (F0 9F 94).
  EXPECT_EQ(memories[7].category, "\xE2\x9C\x88\xEF\xB8\x8F AVIATION & VOLMET");
  EXPECT_EQ(memories[7].frequency, 3'476'000u);
  EXPECT_EQ(memories.back().category, "🔴 URGENCE & SÉCURITÉ HF");
  EXPECT_EQ(memories.back().frequency, 8'414'500u);
  EXPECT_EQ(memories.back().preamp, 1);
  for (std::size_t i = 1; i < memories.size(); ++i) {
    const auto& a = memories[i - 1];
    const auto& b = memories[i];
    // std::string compares bytes as unsigned, which is the byte order named above. Equal
    // frequencies within a category are allowed.
    EXPECT_TRUE(a.category < b.category || (a.category == b.category && a.frequency <= b.frequency)) << i;
  }
}

TEST_F(Database, AFiveColumnTableIsUpgradedKeepingItsRowsWithoutSeeds) {
  sql("CREATE TABLE memories (id INTEGER PRIMARY KEY AUTOINCREMENT, category TEXT NOT NULL, "
      "name TEXT NOT NULL, frequency INTEGER NOT NULL, mode TEXT NOT NULL)");
  // Inserted with the higher frequency first, so the sorted list must return them the other way
  // round.
  sql("INSERT INTO memories (category, name, frequency, mode) VALUES ('Club', 'Relais', 145600000, 'FM'),"
      " ('Club', 'QSO', 3650000, 'LSB')");
  // The table already has rows, so no built-in memory is added: two come back, not 25.
  const auto memories = init_database(file);
  ASSERT_EQ(memories.size(), 2u);
  EXPECT_EQ(memories[0].name, "QSO");
  EXPECT_EQ(memories[0].mode, Mode::Lsb);
  EXPECT_EQ(memories[1].mode, Mode::Fm);
  for (const auto& m : memories) {
    EXPECT_FALSE(m.is_data);
    EXPECT_EQ(m.filter, 1);
    EXPECT_EQ(m.preamp, 0);
  }
  EXPECT_EQ(column_names(file).size(), 8u);
}

TEST_F(Database, AnOlderScheduleTableGetsDaysAndDatesWithoutRestrictions) {
  // Made before init_database runs, which therefore has to add the three columns to an existing
  // table instead of creating it whole.
  sql("CREATE TABLE eibi (id INTEGER PRIMARY KEY AUTOINCREMENT, frequency INTEGER NOT NULL, "
      "station TEXT NOT NULL, time TEXT NOT NULL, language TEXT NOT NULL, target TEXT NOT NULL)");
  sql("INSERT INTO eibi (frequency, station, time, language, target) VALUES (6070000, 'Channel 292', "
      "'0600-0700', 'E', 'WEu')");
  init_database(file);
  init_database(file);  // a second start finds the columns there
  EXPECT_EQ(find_probable_stations(file, 6'070'000),
            (std::vector<EibiEntry>{{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}}));
  sql("INSERT INTO eibi (frequency, station, time, language, target) VALUES (6070000, 'later', '0000-2400', 'E', 'Eu')");
  EXPECT_EQ(find_probable_stations(file, 6'070'000).size(), 2u) << "rows inserted the old way take the defaults";
}

TEST_F(Database, AnEmptiedTableIsSeededAgain) {
  ASSERT_EQ(init_database(file).size(), 23u);
  sql("DELETE FROM memories");
  // The seeds depend on the table being empty, not on the file being new, so deleting each memory
  // brings them back at the next start.
  EXPECT_EQ(init_database(file).size(), 23u);
  EXPECT_EQ(init_database(file).size(), 23u) << "seeding only when empty";
}

TEST_F(Database, GarbageBytesGiveAnEmptyListAndStayUntouched) {
  const std::string garbage(4096, '\x5A');
  std::ofstream(file, std::ios::binary) << garbage;
  EXPECT_TRUE(init_database(file).empty());
  EXPECT_TRUE(load_memories(file).empty());
  // A built-in memory is a valid record, so the refusal comes from the file and not from the
  // fields.
  EXPECT_FALSE(insert_memory(file, seed_memories()[0]));
  // Neither the start nor the insert may write over a file that is not a database: it could be
  // something of the user's.
  EXPECT_EQ(test_support::read_text_file(file), garbage);
}

TEST(DatabaseOpen, AFileThatCannotBeCreatedGivesAnEmptyList) {
  // SQLite creates a missing file but not a missing directory, so opening fails. No scratch
  // directory is needed, hence no fixture.
  EXPECT_TRUE(init_database("/nonexistent-directory/memories.db").empty());
}

}  // namespace
}  // namespace ondalink::db
