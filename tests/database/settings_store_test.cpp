/*
 * Checks that settings are written all together or not at all, replace earlier values by key, and
 * are read back only when key and value are both text.
 */
#include <gtest/gtest.h>

#include "database/settings_store.hpp"
#include "database_fixture.hpp"

namespace ondalink::db {
namespace {

class SettingsStore : public test_support::DatabaseFile {
 protected:
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
  }
};

TEST_F(SettingsStore, WritesEveryRowReplacingEarlierValues) {
  ASSERT_TRUE(write_settings(file, {{"af_gain", "60"}, {"mode", "USB"}}));
  ASSERT_TRUE(write_settings(file, {{"af_gain", "61"}, {"mode", "LSB"}, {"port_name", "/dev/ttyUSB0"}}));
  const auto rows = read_settings(file);
  EXPECT_EQ(rows, (std::map<std::string, std::string>{
                      {"af_gain", "61"}, {"mode", "LSB"}, {"port_name", "/dev/ttyUSB0"}}));
}

TEST_F(SettingsStore, AFailureMidwayWritesNothing) {
  ASSERT_TRUE(write_settings(file, {{"af_gain", "60"}}));
  // RAISE(ABORT) undoes only the failing statement, so af_gain stays at 60 and new_key stays out
  // only if write_settings rolls back the whole batch.
  sql("CREATE TRIGGER refuse BEFORE INSERT ON settings WHEN NEW.key = 'refused' "
      "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_FALSE(write_settings(file, {{"af_gain", "99"}, {"new_key", "x"}, {"refused", "1"}, {"last", "y"}}));
  EXPECT_EQ(read_settings(file), (std::map<std::string, std::string>{{"af_gain", "60"}}));
}

TEST_F(SettingsStore, RowsThatAreNotTextAreLeftOut) {
  // x'31' holds the byte of the character "1" but is stored as a blob, so it is left out too;
  // nothing is converted.
  sql("INSERT INTO settings (key, value) VALUES ('port_name', 'COM5'), ('tx_lock', x'31'), (x'00ff', 'blob')");
  EXPECT_EQ(read_settings(file), (std::map<std::string, std::string>{{"port_name", "COM5"}}));
}

}  // namespace
}  // namespace ondalink::db
