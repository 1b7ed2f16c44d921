// The application with its files in a data directory: the database, the help
// text and the default CSV backups all go there.
#include "main/app_files.hpp"

#include <gtest/gtest.h>

#include "app/app_fixture.hpp"

namespace ondalink {
namespace {

using test_support::AppEnvironment;

// Starts the application on a database in a data directory and checks that its files follow:
// opening creates memories.db and info.txt there, and the three exports, called without a file
// name, write their default backups beside them.
TEST(AppFiles, TheDatabaseHelpTextAndBackupsLiveInTheDataDirectory) {
  AppEnvironment environment;
  const std::filesystem::path data = environment.directory() / "data";
  std::filesystem::create_directories(data);
  AppServices services = environment.services();
  // Must come before the App is built, because the services are moved into it and cannot be
  // redirected through this variable afterwards.
  place_database(services, data);
  services.start_notice = "Prêt (" + (data / "memories.db").string() + " actif)";

  App app(std::move(services));

  EXPECT_EQ(app.status_text(), "Prêt (" + (data / "memories.db").string() + " actif)");
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "memories.db"));
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "info.txt"));
  app.export_settings_csv();
  app.export_memories_csv();
  app.export_eibi_csv();
  for (const char* backup : {"settings_backup.csv", "memories_backup.csv", "eibi_backup.csv"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(data / backup)) << backup << ": " << app.csv_status();
  }
}

TEST(AppFiles, ABackupNamedWithoutAFolderIsInTheDataDirectoryAndAFullPathIsKept) {
  AppEnvironment environment;
  const std::filesystem::path data = environment.directory() / "data";
  std::filesystem::create_directories(data);
  AppServices services = environment.services();
  place_database(services, data);
  App app(std::move(services));
  EXPECT_EQ(app.backup_path("mine.csv"), data / "mine.csv");
  EXPECT_EQ(app.backup_path("old/mine.csv"), data / "old" / "mine.csv");
  // An absolute name replaces the directory it is joined to, so the data directory does not appear
  // in the result.
  EXPECT_EQ(app.backup_path("/srv/backups/mine.csv"), "/srv/backups/mine.csv");

  AppServices in_working_directory = environment.services();
  // An empty directory leaves the bare name memories.db, which the system resolves against the
  // working directory.
  place_database(in_working_directory, "");
  EXPECT_EQ(in_working_directory.database, "memories.db");
}

}  // namespace
}  // namespace ondalink
