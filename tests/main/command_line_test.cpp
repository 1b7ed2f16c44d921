/*
 * Checks how the program's arguments become a start action, an optional data directory and an
 * error text, without starting the program. Two tables drive the parser, one of argument lists it
 * must accept with an empty error and one of lists it must refuse with an exact message. The
 * remaining tests look at the help and version texts, which are plain strings and need no parsing.
 */
#include "main/command_line.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "database/eibi_server.hpp"

namespace ondalink {
namespace {

// Taking a vector lets the tables pass their argument lists directly. The views point at string
// literals, so they stay valid after the call.
CommandLine parse(std::vector<std::string_view> arguments) { return parse_command_line(arguments); }

struct AcceptedCase {
  std::vector<std::string_view> arguments;
  StartAction action;
  // No value means the option was not given; an empty directory is never accepted, as the refusal
  // table shows.
  std::optional<std::string> data_dir;
};

TEST(CommandLine, ReadsTheOptionsItKnows) {
  const std::vector<AcceptedCase> cases = {
      {{}, StartAction::OpenWindow, std::nullopt},
      {{"--data-dir", "/srv/radio"}, StartAction::OpenWindow, "/srv/radio"},
      {{"--data-dir=/srv/radio"}, StartAction::OpenWindow, "/srv/radio"},
      {{"--data-dir", "xdg"}, StartAction::OpenWindow, "xdg"},
      // A directory whose name starts like an option is still the option's value.
      {{"--data-dir", "--help"}, StartAction::OpenWindow, "--help"},
      {{"--data-dir", "a", "--data-dir=b"}, StartAction::OpenWindow, "b"},
      {{"--version"}, StartAction::PrintVersion, std::nullopt},
      {{"--version", "-h"}, StartAction::PrintHelp, std::nullopt},
      {{"--data-dir", "xdg", "--help"}, StartAction::PrintHelp, "xdg"},
  };
  for (const AcceptedCase& c : cases) {
    const CommandLine line = parse(c.arguments);
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    EXPECT_EQ(line.error, "");
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.data_dir, c.data_dir);
  }
}

// The name must match in full, so --data-dirx is unknown rather than --data-dir with a value. A
// missing value and an empty one give the same message in both spellings.
TEST(CommandLine, RefusesWhatItCannotUseAndSaysWhy) {
  const std::vector<std::pair<std::vector<std::string_view>, std::string>> cases = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"--data-dirx"}, "unknown option '--data-dirx'"},
      {{"-v"}, "unknown option '-v'"},
      {{"memories.db"}, "unexpected argument 'memories.db'"},
      {{"--data-dir"}, "option '--data-dir' needs a directory"},
      {{"--data-dir="}, "option '--data-dir' needs a directory"},
      {{"--data-dir", ""}, "option '--data-dir' needs a directory"},
      // A mistake is not hidden behind --help.
      {{"--help", "--bogus"}, "unknown option '--bogus'"},
  };
  for (const auto& [arguments, error] : cases) {
    EXPECT_EQ(parse(arguments).error, error) << ::testing::PrintToString(arguments);
  }
}

TEST(CommandLine, HelpNamesTheOptionsAndEveryEnvironmentVariableReadInBothLanguages) {
  const std::string help = help_text();
  for (const std::string_view word :
       {"Usage: ondalink", "Utilisation : ondalink", "--data-dir DIR", "--data-dir RÉP", "--data-dir xdg",
        "--version", "--help", "XDG_DATA_HOME", "HOME", "ONDALINK_FRAME_STATS", "LP_NUM_THREADS",
        db::EibiServer::kEnvironmentVariable, kProtocolLogVariable}) {
    // The word is streamed into the failure message, since the loop would otherwise not show which
    // one is absent.
    EXPECT_NE(help.find(word), std::string::npos) << word;
  }
  // English first, then French.
  EXPECT_LT(help.find("Usage:"), help.find("Utilisation :"));
}

// The macro has to be a string literal, because the expected text is joined from adjacent literals
// at compile time.
TEST(CommandLine, VersionIsTheProjectVersion) { EXPECT_EQ(version_text(), "ondalink " ONDALINK_PROJECT_VERSION "\n"); }

}  // namespace
}  // namespace ondalink
