// Where the program keeps its files, decided from --data-dir and the environment,
// on real directories; and what the status line says about it at start.
#include "main/data_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "main/start_notice.hpp"
#include "support/scratch_test.hpp"

namespace ondalink {
namespace {

using test_support::read_text_file;
using test_support::ScratchDirectory;

// Creates the parent directories first, since opening an output stream does not. Existing content
// is replaced, and the temporary stream closes at the end of its statement, so the file can be
// read back at once.
void write_file(const std::filesystem::path& path, const std::string& content) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path) << content;
}

// Gives each test its own working directory and home inside the scratch directory, so choices are
// made on real paths without touching the user's own files.
class DataDirectoryTest : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // A fatal assertion in the base SetUp returns only from that function, so this one has to stop
    // by itself before it uses the scratch directory.
    if (HasFatalFailure()) return;
    work_ = scratch_->subdirectory("work");
    home_ = scratch_->subdirectory("home");
  }

  // The scratch directory's path for a name relative to it; names stay empty.
  std::optional<std::string> at(const std::optional<std::string>& name) const {
    if (!name) return std::nullopt;
    return (scratch_->path() / *name).string();
  }

  std::filesystem::path work_;
  std::filesystem::path home_;
};

// Runs each situation through the whole chain: the directory is chosen, the database path is
// derived from it, and the start notice is built from the same path. An existing database in the
// working directory must come through unchanged, even when another directory is chosen.
TEST_F(DataDirectoryTest, ChoosesTheDirectoryAndNamesTheDatabaseWhenItIsNotTheWorkingOne) {
  struct Case {
    const char* situation;
    std::optional<std::string> option;  // --data-dir's value
    std::optional<std::string> xdg_data_home;  // relative to the scratch directory unless "relative"
    bool home_set;
    bool database_in_working_directory;
    std::string expected;  // relative to the scratch directory; empty: the working directory
  };
  // Without the option the result is an empty path, whatever the environment says. The value xdg
  // takes XDG_DATA_HOME first and falls back to HOME when that is unset or empty, so data gives
  // data/ondalink and an empty value gives home/.local/share/ondalink. Other values are
  // directories taken from the working directory; new/inner/ must come back as work/new/inner,
  // without its final slash, because path comparison counts that slash as a difference.
  const std::vector<Case> cases = {
      {"terminal start, database here", std::nullopt, std::nullopt, true, true, ""},
      {"terminal start, first run", std::nullopt, std::nullopt, true, false, ""},
      {"terminal start, no HOME", std::nullopt, std::nullopt, false, false, ""},
      {"menu start", "xdg", std::nullopt, true, true, "home/.local/share/ondalink"},
      {"menu start, XDG_DATA_HOME", "xdg", "data", true, false, "data/ondalink"},
      {"menu start, XDG_DATA_HOME without HOME", "xdg", "data", false, false, "data/ondalink"},
      {"menu start, empty XDG_DATA_HOME", "xdg", "", true, false, "home/.local/share/ondalink"},
      {"--data-dir, missing and nested", "new/inner/", std::nullopt, true, true, "work/new/inner"},
      {"--data-dir, absolute", "PLACEHOLDER_ABSOLUTE", std::nullopt, true, false, "elsewhere"},
      {"--data-dir ./xdg is a directory named xdg", "./xdg", std::nullopt, true, false, "work/xdg"},
      {"--data-dir .", ".", std::nullopt, true, true, "work"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    // The working directory is rebuilt for each case, so a database or directory left by the
    // previous one cannot influence the next. The home directory is kept, so a later case may find
    // its data directory already there.
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
    if (c.database_in_working_directory) write_file(work_ / "memories.db", "the operator's memories");

    std::optional<std::string> option = c.option;
    // The scratch path is known only at run time, so the absolute option is built here and not in
    // the table.
    if (option == "PLACEHOLDER_ABSOLUTE") option = (scratch_->path() / "elsewhere").string();
    DataHomeEnvironment environment;
    // An empty value is passed on as empty; at() would turn it into the scratch directory itself,
    // which counts as set.
    if (c.xdg_data_home) environment.xdg_data_home = c.xdg_data_home->empty() ? "" : *at(c.xdg_data_home);
    if (c.home_set) environment.home = home_.string();

    const DataDirectory chosen = choose_data_directory(option, environment, work_);
    ASSERT_EQ(chosen.error, "");
    if (c.expected.empty()) {
      EXPECT_EQ(chosen.path, "");
      EXPECT_EQ(database_file_in(chosen.path), "memories.db");
      EXPECT_EQ(start_notice(chosen.path, work_, home_.string(), ""), "");
    } else {
      const std::filesystem::path expected = scratch_->path() / c.expected;
      EXPECT_EQ(chosen.path, expected);
      EXPECT_TRUE(std::filesystem::is_directory(expected));
      EXPECT_EQ(database_file_in(chosen.path), expected / "memories.db");
      const std::string notice = start_notice(chosen.path, work_, home_.string(), "");
      // Compares the directories on disk, not their spelling, and needs both to exist. It covers
      // the option "." where the path is not empty but is still the working directory, so no
      // notice is due.
      if (std::filesystem::equivalent(expected, work_)) {
        EXPECT_EQ(notice, "");
      } else if (c.expected.starts_with("home/")) {
        // Dropping the five characters of "home/" leaves the part below the home directory:
        // home/.local/share/ondalink is shown as ~/.local/share/ondalink/memories.db.
        EXPECT_EQ(notice, "Prêt (~/" + c.expected.substr(5) + "/memories.db actif)");
      } else {
        EXPECT_EQ(notice, "Prêt (" + (expected / "memories.db").string() + " actif)");
      }
    }
    // Whatever the choice, the working directory's database is the operator's and stays as it was.
    if (c.database_in_working_directory) {
      EXPECT_EQ(read_text_file(work_ / "memories.db"), "the operator's memories");
    }
  }
}

TEST_F(DataDirectoryTest, KeepsWhatAnExistingDataDirectoryHolds) {
  const std::filesystem::path data = home_ / ".local/share/ondalink";
  write_file(data / "memories.db", "memories of last week");
  write_file(data / "info.txt", "my notes");

  // The braces fill XDG_DATA_HOME first, left unset here, then HOME.
  const DataDirectory chosen = choose_data_directory("xdg", {std::nullopt, home_.string()}, work_);

  ASSERT_EQ(chosen.error, "");
  EXPECT_EQ(chosen.path, data);
  EXPECT_EQ(read_text_file(data / "memories.db"), "memories of last week");
  EXPECT_EQ(read_text_file(data / "info.txt"), "my notes");
}

TEST_F(DataDirectoryTest, AnUnusableDirectoryIsAnErrorNeverAnotherPlace) {
  write_file(scratch_->path() / "a-file", "not a directory");
  const std::string file = (scratch_->path() / "a-file").string();
  struct Case {
    const char* situation;
    std::string option;
    DataHomeEnvironment environment;
    std::string error;
  };
  // A relative XDG_DATA_HOME is ignored, so "data" with an empty HOME reports the same error as no
  // variables at all. The two file cases fail while creating directories, and the message carries
  // the full path that was wanted along with the system's reason.
  const std::vector<Case> cases = {
      {"no HOME", "xdg", {}, "--data-dir xdg: neither XDG_DATA_HOME nor HOME is set"},
      {"empty HOME, relative XDG_DATA_HOME", "xdg", {"data", ""}, "--data-dir xdg: neither XDG_DATA_HOME nor HOME is set"},
      {"HOME is a file", "xdg", {std::nullopt, file},
       "cannot create the data directory " + file + "/.local/share/ondalink: Not a directory"},
      {"the directory is a file", file, {}, "cannot create the data directory " + file + ": Not a directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.situation);
    const DataDirectory chosen = choose_data_directory(c.option, c.environment, work_);
    EXPECT_EQ(chosen.error, c.error);
    EXPECT_EQ(chosen.path, "");
  }
  // Nothing may have been created in the working directory as a fallback, and the file in the way
  // must keep its content.
  EXPECT_TRUE(std::filesystem::is_empty(work_));
  EXPECT_EQ(read_text_file(file), "not a directory");
}

TEST_F(DataDirectoryTest, AHomeWithoutWritePermissionIsAnError) {
  // Permission bits do not stop root from writing, so the errors expected below would not occur.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes in any directory";
  // Mode 0500 allows listing and entering but not creating, so the first missing directory,
  // .local, cannot be made.
  ASSERT_EQ(::chmod(home_.c_str(), 0500), 0);
  const DataDirectory created = choose_data_directory("xdg", {std::nullopt, home_.string()}, work_);
  EXPECT_EQ(created.error,
            "cannot create the data directory " + (home_ / ".local/share/ondalink").string() + ": Permission denied");

  // Write permission is given back so that the test itself can create the data directory. The
  // second half then covers a directory that exists but cannot be written, which creation alone
  // would not detect and which has its own message.
  ASSERT_EQ(::chmod(home_.c_str(), 0700), 0);
  const std::filesystem::path data = home_ / ".local/share/ondalink";
  std::filesystem::create_directories(data);
  ASSERT_EQ(::chmod(data.c_str(), 0500), 0);
  const DataDirectory read_only = choose_data_directory("xdg", {std::nullopt, home_.string()}, work_);
  EXPECT_EQ(read_only.error, "cannot write in the data directory " + data.string() + ": Permission denied");
  ::chmod(data.c_str(), 0700);
}

TEST(StartNotice, NamesTheDatabaseFromHomeAndPutsTheSerialWarningAfterIt) {
  const std::string warning = "Ports série : groupe dialout manquant (…)";
  struct Case {
    std::filesystem::path data_directory;
    std::string home;
    std::string serial;
    std::string notice;
  };
  // Home is matched by whole path components: with /home/op, the directory /home/operator/radio
  // stays in full although the text begins alike. A trailing slash on home changes nothing, and an
  // empty home or "/" shortens nothing. With no data directory, only the serial warning remains.
  const std::vector<Case> cases = {
      {"", "/home/op", warning, warning},
      {"/srv/ondalink", "/home/op", warning, "Prêt (/srv/ondalink/memories.db actif) — " + warning},
      {"/home/op/.local/share/ondalink", "/home/op", "", "Prêt (~/.local/share/ondalink/memories.db actif)"},
      {"/home/op/.local/share/ondalink", "/home/op/", "", "Prêt (~/.local/share/ondalink/memories.db actif)"},
      {"/home/op", "/home/op", "", "Prêt (~/memories.db actif)"},
      {"/home/operator/radio", "/home/op", "", "Prêt (/home/operator/radio/memories.db actif)"},
      {"/home/op/radio", "", "", "Prêt (/home/op/radio/memories.db actif)"},
      {"/srv/radio", "/", "", "Prêt (/srv/radio/memories.db actif)"},
  };
  for (const Case& c : cases) {
    // The working directory given here does not exist, so it matches none of the data directories
    // and the notice must cope with paths that are not on disk.
    EXPECT_EQ(start_notice(c.data_directory, "/nonexistent/work", c.home, c.serial), c.notice) << c.data_directory;
  }
}

}  // namespace
}  // namespace ondalink
