/*
 * Checks the protocol log from the text of one record up to a whole server run. The format tests
 * write a record and parse it back. The file tests open a log in a scratch directory, record to
 * it, then read the file again through records_of. The last ones wrap recording sessions with
 * logged_sessions, first around a live LineServer and then without a log. Records are queued, so a
 * test must close or flush the log before it reads the file.
 */
#include "net/server/protocol_log.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "net/server/line_server.hpp"
#include "net/server/logged_session.hpp"
#include "net/server/protocol_log_format.hpp"
#include "recording_session.hpp"
#include "support/polling.hpp"
#include "support/scratch_test.hpp"
#include "test_client.hpp"

namespace ondalink::net {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test_support::ScratchDirectory;

TEST(ProtocolLogFormat, EachRecordIsOneLineThatReadsBackExactly) {
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a command", "F 14074000"},
      {"a long command", "\\set_split_freq_mode 7074000 USB 2400"},
      {"CR left by a CRLF client", "f\r"},
      {"caret", "a^b^^"},
      {"NUL, escape and DEL", "a\0b\x1b\x7f"s},
      {"other bytes as they are", "\xc3\xa9\xff"},
      {"nothing", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string line = format_log_record(12.3456, 3, kClientLineMark, c.text);
    ASSERT_FALSE(line.empty());
    // The first newline is also the last character, so no text can split a record in two.
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    EXPECT_EQ(line.find('\r'), std::string::npos);
    // The parser takes a line as getline gives it, without its newline.
    const auto record = parse_log_record(std::string_view(line).substr(0, line.size() - 1));
    ASSERT_TRUE(record);
    EXPECT_EQ(record->text, c.text);
    EXPECT_EQ(record->client, 3u);
    EXPECT_EQ(record->mark, kClientLineMark);
    // Times are written with three decimals, so 12.3456 reads back as 12.346.
    EXPECT_NEAR(record->seconds, 12.346, 1e-9);
  }
  // Fixes the exact layout: the seconds padded to ten characters, the client, the mark, then the
  // text with its CR written as ^M.
  EXPECT_EQ(format_log_record(0.5, 12, kAnswerLineMark, "RPRT -11\r"), "     0.500 #12 < RPRT -11^M\n");
}

TEST(ProtocolLogFormat, ReadsNoRecordFromOtherLines) {
  // Each line breaks one part of the layout: the time, the '#', the number, the mark, or the space
  // after it. The last two hold a caret that starts no valid escape.
  for (const char* line : {"# ondalink 1.0, rigctl log opened", "", "   ", "0.5 #1", "0.5 #1 >x", "0.5 1 > f",
                           "x #1 > f", "0.5 #1 ? f", "0.5 #x > f", "0.5 #1 > f^", "0.5 #1 > f^a"}) {
    EXPECT_FALSE(parse_log_record(line)) << line;
  }
}

// Lines that are no record, such as the '#' headers, are skipped, so the counts below cover
// records alone.
std::vector<LogRecord> records_of(const std::string& text) {
  std::vector<LogRecord> records;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (auto record = parse_log_record(line)) records.push_back(std::move(*record));
  }
  return records;
}

class ProtocolLogFile : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    // A failed assertion in the base SetUp only returns from that function, so without this check
    // the next line would use a scratch directory that may not exist.
    if (HasFatalFailure()) return;
    path_ = (scratch_->path() / "rigctl.log").string();
  }

  std::string contents() const { return test_support::read_text_file(path_); }

  std::string path_;
};

TEST_F(ProtocolLogFile, KeepsWhatWasThereAndIsTheOperatorsOnly) {
  { std::ofstream(path_) << "earlier\n"; }
  ::chmod(path_.c_str(), 0644);
  {
    // The block ends before the file is read and nothing calls flush, so destroying the log must
    // write out what is queued.
    auto opened = ProtocolLog::open(path_);
    ASSERT_TRUE(opened.log) << opened.error;
    opened.log->record(opened.log->new_client(), kClientCameMark, {});
  }
  const std::string text = contents();
  EXPECT_TRUE(text.starts_with("earlier\n# ondalink ")) << text;
  EXPECT_NE(text.find("rigctl log opened "), std::string::npos) << text;
  EXPECT_EQ(records_of(text).size(), 1u);

  // A file it creates is readable by its owner only.
  const std::string fresh = (scratch_->path() / "fresh.log").string();
  ASSERT_TRUE(ProtocolLog::open(fresh).log);
  struct stat status {};
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(ProtocolLogFile, SaysWhyItCannotOpenAndNeverWaitsForAReader) {
  // The parent directory does not exist, and open must report that, naming the file, rather than
  // create it.
  const auto missing = ProtocolLog::open((scratch_->path() / "no" / "such.log").string());
  EXPECT_FALSE(missing.log);
  EXPECT_NE(missing.error.find("such.log"), std::string::npos) << missing.error;

  const std::string fifo = (scratch_->path() / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto start = std::chrono::steady_clock::now();
  // A plain open of a fifo for writing blocks until someone reads from it, which would freeze
  // whoever turns the log on.
  EXPECT_FALSE(ProtocolLog::open(fifo).log);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

TEST_F(ProtocolLogFile, DropsWhatItCannotQueueAndSaysSo) {
  {
    auto opened = ProtocolLog::open(path_);
    ASSERT_TRUE(opened.log) << opened.error;
    // One byte over the limit, so it cannot fit even in an empty queue. The short record after it
    // must still be written: a loss does not stop the log.
    opened.log->record(1, kClientLineMark, std::string(ProtocolLog::kMaxQueuedBytes + 1, 'x'));
    opened.log->record(1, kClientLineMark, "f");
  }
  const std::string text = contents();
  // The loss is noted on a '#' line, which is no record, so only "f" is left to count below.
  EXPECT_NE(text.find("# 1 records lost"), std::string::npos) << text.substr(0, 200);
  const auto records = records_of(text);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].text, "f");
}

// Through the server, as the sharing service uses it: every client gets a
// number, each line and each line of its answer are written in order.
TEST_F(ProtocolLogFile, WritesEveryClientsLinesAndAnswers) {
  auto opened = ProtocolLog::open(path_);
  ASSERT_TRUE(opened.log) << opened.error;
  auto sessions = std::make_shared<test::SessionLog>();
  {
    LineServer server("127.0.0.1:0", logged_sessions(test::recording_sessions(sessions), opened.log));
    ASSERT_TRUE(server.status().listening) << server.status().error;
    test::TestClient first(server.status().port);
    ASSERT_TRUE(first.send("f\r\nsilent\n"));
    EXPECT_EQ(first.read_line(), "echo:f\r");
    test::TestClient second(server.status().port);
    ASSERT_TRUE(second.send("quit\n"));
    EXPECT_TRUE(second.wait_until_closed());
    // SessionLog counts from 0 and the protocol log from 1, so session 1 here is client 2 in the
    // file. Waiting for its end before closing the first client fixes the order of the two last
    // records.
    ASSERT_TRUE(test_support::poll_until(5s, [&] { return sessions->ended(1); }));
    first.close();
    ASSERT_TRUE(test_support::poll_until(5s, [&] { return sessions->ended(0); }));
  }
  // The log is still open here, so the queue has to be written out before the file is read.
  opened.log->flush();

  struct Expected {
    std::uint32_t client;
    char mark;
    std::string text;
  };
  // "silent" has no answer record after it, since its answer is empty. The CR stays on "f\r" in
  // both directions.
  const std::vector<Expected> expected = {
      {1, kClientCameMark, ""},    {1, kClientLineMark, "f\r"}, {1, kAnswerLineMark, "echo:f\r"},
      {1, kClientLineMark, "silent"}, {2, kClientCameMark, ""}, {2, kClientLineMark, "quit"},
      {2, kAnswerLineMark, "bye"}, {2, kClientWentMark, ""},   {1, kClientWentMark, ""},
  };
  const auto records = records_of(contents());
  ASSERT_EQ(records.size(), expected.size()) << contents();
  double last_seconds = 0;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(records[i].client, expected[i].client);
    EXPECT_EQ(records[i].mark, expected[i].mark);
    EXPECT_EQ(records[i].text, expected[i].text);
    // Equal times are allowed, as several records can fall within the same millisecond.
    EXPECT_GE(records[i].seconds, last_seconds);
    last_seconds = records[i].seconds;
  }
}

TEST(LoggedSessions, LeavesTheFactoryAloneWithoutALog) {
  auto sessions = std::make_shared<test::SessionLog>();
  auto factory = logged_sessions(test::recording_sessions(sessions), nullptr);
  auto session = factory();
  ASSERT_TRUE(session);
  // With no log the factory must give the plain session, not one wrapped in a LoggedSession that
  // has nowhere to write.
  EXPECT_EQ(dynamic_cast<LoggedSession*>(session.get()), nullptr);
}

}  // namespace
}  // namespace ondalink::net
