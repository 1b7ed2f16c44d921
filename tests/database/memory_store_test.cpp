/*
 * Checks how memories are written, listed and decoded in a database file. The fixture gives each
 * database test an empty memories table; the tests write through the store's own calls or, for odd
 * rows, raw SQL, and read back with load_memories. The mode text test at the end needs no
 * database.
 */
#include <gtest/gtest.h>

#include "database/database.hpp"
#include "database_fixture.hpp"

namespace ondalink::db {
namespace {

class MemoryStore : public test_support::DatabaseFile {
 protected:
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
    // The tests compare sizes and positions in the whole list, so rows left by init_database would
    // break them.
    sql("DELETE FROM memories");
  }
  MemoryFields memory(std::string_view category, std::uint64_t hz, Mode mode = Mode::Usb) {
    return MemoryFields{category, "nom", hz, mode, false, 2, 1};
  }
};

// Bytes decide the order, not letters: the emoji begins with 0xF0, above 'Z' at 0x5A, so its
// category comes last although it was inserted first.
TEST_F(MemoryStore, ListsByCategoryBytesThenFrequency) {
  insert_memory(file, memory("📻 Radio", 6'000'000));
  insert_memory(file, memory("Zeta", 7'100'000));
  insert_memory(file, memory("Zeta", 3'650'000));
  insert_memory(file, memory("Alpha", 14'000'000));
  const auto list = load_memories(file);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0].category, "Alpha");
  EXPECT_EQ(list[1].frequency, 3'650'000u);
  EXPECT_EQ(list[2].frequency, 7'100'000u);
  EXPECT_EQ(list[3].category, "📻 Radio");
}

TEST_F(MemoryStore, WritesReportTheRowsTheyChanged) {
  const auto inserted = insert_memory(file, MemoryFields{"Club", "Relais", 7'100'000, Mode::Cw, true, 3, 2});
  ASSERT_TRUE(inserted);
  EXPECT_EQ(*inserted, 1);
  auto list = load_memories(file);
  ASSERT_EQ(list.size(), 1u);
  // The insert reports a row count, not the new id, so the id has to come from the list.
  const MemoryEntry expected{list[0].id, "Club", "Relais", 7'100'000, Mode::Cw, true, 3, 2};
  EXPECT_EQ(list[0], expected);

  EXPECT_EQ(*update_memory(file, list[0].id, MemoryFields{"Club", "Balise", 7'040'000, Mode::Lsb, false, 1, 0}), 1);
  list = load_memories(file);
  EXPECT_EQ(list[0].name, "Balise");
  EXPECT_EQ(list[0].mode, Mode::Lsb);
  EXPECT_FALSE(list[0].is_data);

  EXPECT_EQ(*update_memory(file, list[0].id + 1000, memory("X", 1)), 0) << "no such id: not an error";
  EXPECT_EQ(*delete_memory(file, list[0].id + 1000), 0);
  EXPECT_EQ(*delete_memory(file, list[0].id), 1);
  EXPECT_TRUE(load_memories(file).empty());
}

// 2^63 is one more than SQLite's signed 64-bit integers hold; 2^63 - 1 is the largest that fits,
// and is stored.
TEST_F(MemoryStore, AFrequencyBeyondSqliteIntegersIsRefusedAndNothingIsWritten) {
  const auto result = insert_memory(file, memory("Club", std::uint64_t{1} << 63));
  EXPECT_FALSE(result);
  EXPECT_TRUE(load_memories(file).empty());
  EXPECT_TRUE(insert_memory(file, memory("Club", (std::uint64_t{1} << 63) - 1)));
  EXPECT_EQ(load_memories(file).size(), 1u);
}

TEST_F(MemoryStore, RowsWrittenByOtherToolsAreDecodedOrSkipped) {
  // Rows 4 and 5 have no usable frequency and are skipped. Elsewhere each bad column falls back on
  // its own: in row 2, 'usb', 2, 300 and -1 read as AM, false, 1 and 0, while row 3 loses only its
  // mode.
  sql("INSERT INTO memories (id, category, name, frequency, mode, is_data, filter, preamp) VALUES "
      "(1, 'A', 'nulls', 1000, 'USB', NULL, NULL, NULL),"
      "(2, 'A', 'out of range', 2000, 'usb', 2, 300, -1),"
      "(3, 'A', 'rtty', 3000, 'RTTY', 1, 3, 2),"
      "(4, 'A', 'negative', -5, 'USB', 0, 1, 0),"
      "(5, 'A', 'text frequency', 'abc', 'USB', 0, 1, 0),"
      "(6, 'A', 'text filter', 6000, 'LSB-D', 0, 'x', 0)");
  const auto list = load_memories(file);
  ASSERT_EQ(list.size(), 4u);
  EXPECT_EQ(list[0], (MemoryEntry{1, "A", "nulls", 1000, Mode::Usb, false, 1, 0}));
  EXPECT_EQ(list[1], (MemoryEntry{2, "A", "out of range", 2000, Mode::Am, false, 1, 0}));
  EXPECT_EQ(list[2], (MemoryEntry{3, "A", "rtty", 3000, Mode::Am, true, 3, 2}));
  EXPECT_EQ(list[3], (MemoryEntry{6, "A", "text filter", 6000, Mode::Am, false, 1, 0}));
}

TEST(ModeText, ExactTextsElseAm) {
  EXPECT_EQ(mode_from_text("LSB"), Mode::Lsb);
  EXPECT_EQ(mode_from_text("USB"), Mode::Usb);
  EXPECT_EQ(mode_from_text("CW"), Mode::Cw);
  EXPECT_EQ(mode_from_text("FM"), Mode::Fm);
  for (const char* other : {"AM", "usb", "USB ", "LSB-D", "RTTY", ""}) EXPECT_EQ(mode_from_text(other), Mode::Am) << other;
}

}  // namespace
}  // namespace ondalink::db
