// The program must start on a database it cannot use, and never damage the file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>

#include "app_fixture.hpp"
#include "database/settings_store.hpp"
#include "support/scratch_directory.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;

std::string contents(const std::filesystem::path& file) { return test_support::read_text_file(file); }

// Runs `body` as an ordinary user: root ignores file permissions, so a test
// running as root forks and drops to "nobody" first. Returns the body's result.
bool as_ordinary_user(const std::function<bool()>& body) {
  // As root the body runs in a forked child with its own memory: variables it changes and EXPECTs
  // that fail there never reach the test, so only the returned bool counts.
  if (::geteuid() != 0) return body();
  const pid_t child = ::fork();
  if (child == 0) {
    // The group goes first, since a process that has given up root may no longer change it. The
    // child then leaves through _exit, which skips the test program's exit handlers.
    const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 && body();
    ::_exit(ok ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal, as in a crash, counts as false.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class AppStorage : public ::testing::Test {
 protected:
  test_support::AppEnvironment environment;
  // Initialised from environment, which must stay declared above it.
  std::filesystem::path file = environment.database();
};

TEST_F(AppStorage, GarbageBytesStartWithEmptyListsAndDefaultsAndStayUntouched) {
  const std::string garbage = "not a database\n" + std::string(3000, '\x7f');
  std::ofstream(file, std::ios::binary) << garbage;
  {
    App app(environment.services());
    EXPECT_TRUE(app.memories().empty());
    EXPECT_EQ(app.radio().frequency, 14'074'000u);
    // The changed level gives the app something to save; two frames after clock jumps and the exit
    // are its chances to write.
    test_support::radio_of(app).level(Level::AfGain) = 1;
    environment.clock->advance(5s);
    app.end_frame();
    environment.clock->advance(5s);
    app.end_frame();
    app.on_exit();
  }
  EXPECT_EQ(contents(file), garbage);
}

TEST_F(AppStorage, ALockedDatabaseStillStartsAndLosesOnlyTheBlockedWrite) {
  { App first(environment.services()); }
  // The first App has created the database and is gone; this connection keeps an exclusive
  // transaction open for the whole life of the next App.
  auto holder = db::open_database(file);
  ASSERT_TRUE(holder);
  ASSERT_TRUE(holder->execute("BEGIN EXCLUSIVE"));
  {
    App app(environment.services());
    EXPECT_EQ(app.memories().size(), 23u) << "readers are not blocked by a writer";
    test_support::radio_of(app).level(Level::AfGain) = 3;
    environment.clock->advance(3s);
    // Measured on the real clock, because advancing the test clock takes no time and would hide a
    // wait.
    const auto before = std::chrono::steady_clock::now();
    app.end_frame();
    EXPECT_LT(std::chrono::steady_clock::now() - before, 3s) << "the window must not stall on the lock";
    app.on_exit();
  }
  holder->execute("ROLLBACK");
  EXPECT_EQ(db::read_settings(file).count("af_gain"), 0u);
}

TEST_F(AppStorage, AReadOnlyFileOrFolderIsReadButNeverChanged) {
  { App first(environment.services()); }
  const std::string before = contents(file);
  ASSERT_FALSE(before.empty());
  ::chmod(environment.directory().c_str(), 0755);

  struct Case {
    const char* what;
    mode_t file_mode, directory_mode;
  };
  // 0444 in a 0777 folder allows new files beside the database but no writing to it; 0555 forbids
  // new files in the folder.
  for (const Case c : {Case{"read-only file", 0444, 0777}, Case{"read-only folder", 0644, 0555}}) {
    SCOPED_TRACE(c.what);
    ::chmod(file.c_str(), c.file_mode);
    ::chmod(environment.directory().c_str(), c.directory_mode);
    const bool started = as_ordinary_user([&] {
      App app(environment.services());
      test_support::radio_of(app).level(Level::AfGain) = 9;
      app.on_exit();
      return app.radio().frequency == 14'074'000u;
    });
    ::chmod(environment.directory().c_str(), 0755);
    EXPECT_TRUE(started);
    EXPECT_EQ(contents(file), before);
    EXPECT_EQ(db::read_settings(file).count("af_gain"), 0u);
  }
}

}  // namespace
}  // namespace ondalink
