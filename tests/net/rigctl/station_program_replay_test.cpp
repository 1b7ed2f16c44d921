// What WSJT-X and fldigi really sent, replayed into the protocol: sessions
// recorded with ONDALINK_RIGCTL_LOG by scripts/check_station_programs.sh and
// kept in tests/net/fixtures. Every line gets an answer that is no error,
// except the commands listed below as not answered yet.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "fake_rig_backend.hpp"
#include "net/rigctl/rigctl_session.hpp"
#include "net/server/protocol_log_format.hpp"

namespace ondalink::rigctl {
namespace {

struct ClientLine {
  std::uint32_t client;
  std::string text;
};

std::vector<ClientLine> client_lines(const std::string& name) {
  std::ifstream file(std::filesystem::path(ONDALINK_FIXTURES_DIR) / name);
  std::vector<ClientLine> lines;
  for (std::string line; std::getline(file, line);) {
    const auto record = net::parse_log_record(line);
    if (record && record->mark == net::kClientLineMark) lines.push_back({record->client, record->text});
  }
  return lines;
}

// A line's command: its first word, without the '+', ';', '|' or ',' that asks
// for the extended answers.
std::string command_of(const std::string& line) {
  std::string word = line.substr(0, line.find(' '));
  if (!word.empty() && (word[0] == '+' || word[0] == ';' || word[0] == '|' || word[0] == ',')) word.erase(0, 1);
  while (!word.empty() && word.back() == '\r') word.pop_back();
  return word;
}

bool is_error(const std::string& answer) {
  const auto at = answer.find("RPRT -");
  return at != std::string::npos && (at == 0 || answer[at - 1] == '\n');
}

struct Fixture {
  const char* name;
  const char* file;
  // Commands the protocol does not answer yet (RPRT -4 or -11 today): the program
  // copes without them. Take one off once it is answered: the test says when.
  // Both recordings are answered in full today, so both lists are empty.
  std::set<std::string> not_answered_yet;
};

class StationProgramReplay : public ::testing::TestWithParam<Fixture> {};

TEST_P(StationProgramReplay, AnswersEveryLineItSent) {
  const Fixture& fixture = GetParam();
  const auto lines = client_lines(fixture.file);
  ASSERT_GT(lines.size(), 20u) << "no recording in " << fixture.file;

  FakeRigBackend backend;
  std::map<std::uint32_t, std::unique_ptr<RigctlSession>> sessions;
  std::set<std::string> still_unanswered;
  for (const ClientLine& line : lines) {
    auto& session = sessions[line.client];
    if (!session) session = std::make_unique<RigctlSession>(backend);
    const std::string answer = session->answer(line.text);
    const std::string command = command_of(line.text);
    EXPECT_FALSE(answer.empty()) << line.text;
    if (!is_error(answer)) continue;
    if (fixture.not_answered_yet.contains(command)) {
      still_unanswered.insert(command);
    } else {
      ADD_FAILURE() << "'" << line.text << "' answered " << answer;
    }
  }
  for (const std::string& command : fixture.not_answered_yet) {
    EXPECT_TRUE(still_unanswered.contains(command))
        << "'" << command << "' is answered now: take it off the list of " << fixture.file;
  }
}

INSTANTIATE_TEST_SUITE_P(Recorded, StationProgramReplay,
                         ::testing::Values(Fixture{"WsjtX", "wsjtx.log", {}}, Fixture{"Fldigi", "fldigi.log", {}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace ondalink::rigctl
