// The real program's command line: --version, --help, wrong arguments, and where
// --data-dir puts its files (under a private Xvfb server).
#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/child_process.hpp"
#include "support/polling.hpp"
#include "support/program_window.hpp"
#include "support/scratch_test.hpp"
#include "support/x11_connection.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using namespace test_support;

// Upper limit for each wait on the program, whether for its window, its files or its exit.
constexpr std::chrono::milliseconds kDeadline = 20s;

// How a run ended, with both output streams kept apart so that a test can check that the other one
// stayed empty.
struct Finished {
  ProcessEnd end;
  std::string out;
  std::string err;
};

class ProgramTest : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so without this check the
    // lines below would go on to use scratch_.
    if (HasFatalFailure()) return;
    work_ = scratch_->subdirectory("work");
    home_ = scratch_->subdirectory("home");
  }

  static std::vector<std::string> argv(const std::vector<std::string>& arguments) {
    // The build supplies the program's path as a macro; it takes the place of argv[0].
    std::vector<std::string> argv = {ONDALINK_EXECUTABLE};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    return argv;
  }

  // Runs the program to its end; without a display it never opens a window.
  Finished run(const std::vector<std::string>& arguments, std::vector<std::string> environment) {
    auto program = ChildProcess::spawn(program_request(*scratch_, argv(arguments), std::move(environment)));
    if (!program) {
      // ASSERT macros need a function returning void, so a failed spawn is recorded here and an
      // empty result goes back to the test, which carries on.
      ADD_FAILURE() << program.error().message;
      return {};
    }
    // Wait first, read second: the output files are complete only once the program has ended.
    const ProcessEnd end = program->wait_or_kill(kDeadline);
    return {end, read_text_file(scratch_->path() / "stdout.txt"), standard_error_of(*scratch_)};
  }

  std::string home_variable() const { return "HOME=" + home_.string(); }

  std::filesystem::path work_;
  std::filesystem::path home_;
};

TEST_F(ProgramTest, VersionAndHelpGoToStandardOutput) {
  const Finished version = run({"--version"}, {home_variable()});
  EXPECT_EQ(version.end, ProcessEnd::exited(0));
  EXPECT_EQ(version.out, "ondalink " ONDALINK_PROJECT_VERSION "\n");
  EXPECT_EQ(version.err, "");

  const Finished help = run({"--help"}, {home_variable()});
  EXPECT_EQ(help.end, ProcessEnd::exited(0));
  EXPECT_TRUE(help.out.starts_with("Usage: ondalink [--data-dir DIR | --data-dir xdg]\n")) << help.out;
  // The French usage follows the English one in the same output; the leading newline in the search
  // makes sure it starts a line.
  EXPECT_NE(help.out.find("\nUtilisation : ondalink"), std::string::npos) << help.out;
  EXPECT_EQ(help.err, "");
  // Neither creates a file.
  EXPECT_TRUE(std::filesystem::is_empty(work_));
  EXPECT_TRUE(std::filesystem::is_empty(home_));
}

TEST_F(ProgramTest, AWrongCommandLineExitsWithStatusTwoAndTouchesNothing) {
  // The first entry spells out its type because the bare braces after it give the loop nothing to
  // deduce from. The cases are an unknown option, an option without its value, a stray word, and
  // an empty directory after --help. The last shows that --help does not excuse a wrong argument
  // elsewhere on the line.
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--frobnicate"}, {"--data-dir"}, {"memories.db"}, {"--help", "--data-dir="}}) {
    const Finished wrong = run(arguments, {home_variable()});
    EXPECT_EQ(wrong.end, ProcessEnd::exited(2)) << ::testing::PrintToString(arguments);
    EXPECT_TRUE(wrong.err.starts_with("ondalink: ")) << wrong.err;
    EXPECT_NE(wrong.err.find("Try 'ondalink --help'."), std::string::npos) << wrong.err;
    EXPECT_EQ(wrong.out, "");
  }
  EXPECT_TRUE(std::filesystem::is_empty(work_));
}

TEST_F(ProgramTest, AnUnusableDataDirectoryIsAClearErrorAndTheWorkingDirectoryIsLeftAlone) {
  // A file of the operator's already in place shows whether a failed start falls back to the
  // working directory and overwrites it.
  std::ofstream(work_ / "memories.db") << "the operator's memories";
  // A regular file used as HOME makes creating anything below it fail with "Not a directory", even
  // for root, which a directory without write permission would not do.
  std::ofstream(scratch_->path() / "not-a-home") << "";
  const std::string file_home = (scratch_->path() / "not-a-home").string();

  const Finished no_home = run({"--data-dir", "xdg"}, {});
  // Status 1 means a failure while starting; status 2 is kept for a wrong command line.
  EXPECT_EQ(no_home.end, ProcessEnd::exited(1));
  EXPECT_EQ(no_home.err, "Error: --data-dir xdg: neither XDG_DATA_HOME nor HOME is set\n");

  const Finished file_as_home = run({"--data-dir=xdg"}, {"HOME=" + file_home});
  EXPECT_EQ(file_as_home.end, ProcessEnd::exited(1));
  EXPECT_EQ(file_as_home.err,
            "Error: cannot create the data directory " + file_home + "/.local/share/ondalink: Not a directory\n");

  EXPECT_EQ(read_text_file(work_ / "memories.db"), "the operator's memories");
  // The content check above catches an overwritten file, and this count catches any file added
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(work_), std::filesystem::directory_iterator()), 1);
}

// Starts the program with the arguments under Xvfb, waits until its files are in
// `data`, and closes its window.
class ProgramWindowTest : public ProgramTest {
 protected:
  void run_until_files_in(const std::vector<std::string>& arguments, const std::filesystem::path& data) {
    auto program = ProgramWindow::start(*scratch_, argv(arguments),
                                        "Ondalink --Varnel-- - V" ONDALINK_PROJECT_VERSION, kDeadline);
    // GTEST_SKIP and the ASSERT macros leave only this helper, so the calling test's own check on
    // work_ still runs afterwards.
    if (!program && program.error().program_missing) GTEST_SKIP() << "Xvfb is not installed";
    ASSERT_TRUE(program) << program.error().message;

    // The wait also ends if the program exits, so an early death is reported without using up the
    // whole deadline. Only info.txt is waited for; memories.db is checked once, which relies on it
    // being there by then.
    poll_until(kDeadline, [&] { return std::filesystem::exists(data / "info.txt") || program->process().poll(); });
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "memories.db"));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "info.txt"));
    // Fatal on purpose: if the close request was not sent, the wait below would have no reason to
    // end early.
    ASSERT_EQ(program->x11().request_close(program->window()), CloseRequest::Sent);
    EXPECT_EQ(program->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error_of(*scratch_);
  }
};

TEST_F(ProgramWindowTest, DataDirKeepsTheFilesThereNotInTheWorkingDirectory) {
  // The test creates neither of these two levels, so the program has to make the parent directory
  // as well.
  const std::filesystem::path data = scratch_->path() / "station" / "files";
  run_until_files_in({"--data-dir", data.string()}, data);
  EXPECT_TRUE(std::filesystem::is_empty(work_));
}

TEST_F(ProgramWindowTest, AMenuStartKeepsTheFilesInTheUsersDataDirectory) {
  // This is the default place for user data when XDG_DATA_HOME is not set, found through HOME.
  run_until_files_in({"--data-dir", "xdg"}, home_ / ".local/share/ondalink");
  EXPECT_TRUE(std::filesystem::is_empty(work_));
}

}  // namespace
}  // namespace ondalink
