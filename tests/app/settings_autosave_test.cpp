/*
 * Feeds SettingsAutosave successive sets of rows with made-up times, and compares the time it asks
 * to be called again with what the database holds. follow() does the writing itself, on the first
 * call at or after the due time with unchanged rows. An empty result means nothing is left to
 * save.
 */
#include <gtest/gtest.h>

#include "app/settings_autosave.hpp"
#include "database/database.hpp"
#include "support/scratch_directory.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Rows = std::vector<db::SettingRow>;

TEST(SettingsAutosave, WritesOnceTheRowsHaveStayedUnchangedForTheDelay) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  const auto database = scratch->path() / "memories.db";
  const Rows start = {{"af_gain", "10"}};
  db::init_database(database);
  // The table and the rows given to the constructor must agree, as those rows count as already
  // saved.
  ASSERT_TRUE(db::write_settings(database, start));
  SettingsAutosave autosave(database, start);
  const SteadyTime t0{};

  EXPECT_EQ(autosave.follow(start, t0), std::nullopt) << "nothing changed, nothing to do";
  const Rows turned = {{"af_gain", "20"}};
  EXPECT_EQ(autosave.follow(turned, t0), t0 + kSettingsSaveDelay);
  const Rows turned_again = {{"af_gain", "30"}};
  EXPECT_EQ(autosave.follow(turned_again, t0 + 1s), t0 + 1s + kSettingsSaveDelay) << "each change starts the delay again";
  EXPECT_EQ(db::read_settings(database).at("af_gain"), "10");
  EXPECT_EQ(autosave.follow(turned_again, t0 + 1s + kSettingsSaveDelay), std::nullopt);
  EXPECT_EQ(db::read_settings(database).at("af_gain"), "30");

  // The table changed under it (an import): the rows in use go in at the next turn.
  ASSERT_TRUE(db::write_settings(database, {{"af_gain", "99"}}));
  // Without this the rows would equal the last ones saved, and follow() would leave the 99 in
  // place.
  autosave.forget_saved();
  EXPECT_EQ(autosave.follow(turned_again, t0 + 10s), std::nullopt);
  EXPECT_EQ(db::read_settings(database).at("af_gain"), "30");
}

TEST(SettingsAutosave, AFailedWriteIsTriedAgainAfterAnotherDelay) {
  auto scratch = test_support::ScratchDirectory::create();
  ASSERT_TRUE(scratch) << scratch.error().message;
  const auto database = scratch->path() / "memories.db";
  std::filesystem::create_directory(database);  // cannot be opened as a database
  SettingsAutosave autosave(database, {});
  const SteadyTime t0{};
  EXPECT_EQ(autosave.follow({{"af_gain", "20"}}, t0), t0 + kSettingsSaveDelay);
  // The new delay counts from the failed attempt, one delay after t0, hence two in all.
  EXPECT_EQ(autosave.follow({{"af_gain", "20"}}, t0 + kSettingsSaveDelay), t0 + 2 * kSettingsSaveDelay);
  EXPECT_FALSE(autosave.save_now({{"af_gain", "20"}}, 10));
}

}  // namespace
}  // namespace ondalink
