/*
 * Runs the schedule download against a local HTTP server and checks what it leaves behind: the
 * status texts in order, the paths requested and the rows in the database. The fixture stores one
 * old row first, serve() starts the server with canned replies, and download() starts the work and
 * gathers texts until the channel closes, so the table is read after the work has ended. Other
 * tests give the thread starter work that throws or a launcher that refuses, and check how the
 * server address is parsed and taken from the environment.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <atomic>
#include <memory>
#include <new>
#include <stdexcept>

#include "database/eibi_download.hpp"
#include "database_fixture.hpp"
#include "eibi_table.hpp"
#include "support/http_test_server.hpp"
#include "support/polling.hpp"
#include "support/scratch_directory.hpp"
#include "support/unique_fd.hpp"

namespace ondalink::db {
namespace {

using namespace std::chrono;
using test_support::eibi_table;
using test_support::HttpReply;
using test_support::HttpTestServer;

constexpr auto kWholeDownload = 20s;  // far above the slowest path, a 1 s stall

// Matches the date set in SetUp: 15 December 2026 lies in the winter season B26. The texts are
// compared byte for byte, accents included, so a change of wording in the download has to be made
// here too.
const std::string kWinter26 = "Téléchargement de la base EiBi (B26)...";
const std::string kImporting = "Importation dans SQLite (Transaction)...";

std::string fixture_text(const char* name) {
  return test_support::read_text_file(test_support::fixture(name));
}

// Counts the repaint requests; safe to call from the download thread after the test has gone.
struct RepaintCounter {
  std::shared_ptr<std::atomic<int>> count = std::make_shared<std::atomic<int>>(0);
  RepaintRequest request() const {
    // The closure copies the shared pointer and not `this`, so a late call still finds a live
    // counter after the struct is destroyed.
    return [count = count] { count->fetch_add(1); };
  }
};

// Every status text, once the download has ended (the channel closed).
std::vector<std::string> statuses(Receiver<std::string> receiver) {
  std::vector<std::string> texts;
  // Polling with a deadline turns a download that hangs into a failed expectation instead of a
  // test run that never ends. Each poll drains whatever texts are waiting before it looks at the
  // channel's state.
  const bool ended = test_support::poll_until(duration_cast<milliseconds>(kWholeDownload), [&] {
    while (auto text = receiver.try_receive()) texts.push_back(std::move(*text));
    return receiver.closed();
  });
  // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value. The
  // texts gathered so far are still returned, so the caller's comparison shows how far the
  // download got.
  EXPECT_TRUE(ended) << "the download did not end";
  return texts;
}

class EibiDownload : public test_support::DatabaseFile {
 protected:
  // The schema is created before the old row is added. The date is fixed so that the season, and
  // with it the requested file name, does not depend on the day the tests run. The short stall
  // timeout keeps the stall cases to about a second each; a test may change the options up to the
  // moment it starts the download.
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
    test_support::add_eibi_rows(file, old_rows);
    options.date = sys_days{2026y / December / 15};
    options.limits.stall_timeout = 1s;
    options.limits.connect_timeout = 5s;
  }

  // Returns void because ASSERT_TRUE needs it. No port is passed in, so a test has to ask
  // address() where the server listens.
  void serve(std::map<std::string, HttpReply> replies) {
    auto started = HttpTestServer::start(std::move(replies));
    ASSERT_TRUE(started) << started.error().message;
    server = std::move(*started);
  }
  // Valid only while a server is running: it dereferences both the server pointer and the parse
  // result.
  EibiServer address() const { return *EibiServer::parse(server->address()); }

  std::vector<std::string> download() {
    return statuses(start_eibi_download(file, address(), repaints.request(), options));
  }

  // Stands for the schedule already in use. The failure tests compare the whole table with it,
  // which shows that nothing was deleted before the error. The frequency is in hertz, as in the
  // imported rows.
  const std::vector<EibiEntry> old_rows{{1'000, "Old", "0000-2400", "E", "Eu", "", "", ""}};
  EibiDownloadOptions options;
  std::unique_ptr<HttpTestServer> server;
  RepaintCounter repaints;
};

// The served file is Windows-1252 with CRLF line ends, so the comparison with the common fixture
// rows also covers the decoding between the socket and the table.
TEST_F(EibiDownload, ReplacesTheScheduleWithTheSeasonsFileReportingEachStep) {
  serve({{"/dx/sked-b26.csv", HttpReply{200, fixture_text("schedule_cp1252_crlf.csv")}}});
  const auto texts = download();
  EXPECT_EQ(texts, (std::vector<std::string>{kWinter26, kImporting, "Succès ! 5 stations enregistrées."}));
  EXPECT_EQ(repaints.count->load(), 3) << "one repaint after each text";
  EXPECT_EQ(server->requested_paths(), (std::vector<std::string>{"/dx/sked-b26.csv"}));
  EXPECT_EQ(eibi_table(file), test_support::fixture_schedule_rows());
}

TEST_F(EibiDownload, TakesThePreviousSeasonWhileTheCurrentOneIsNotPublished) {
  // 2 April 2026 is in season A26, whose file the server does not have. The fallback is B25 and
  // not B26, since the winter before a summer season carries the previous year's number.
  options.date = sys_days{2026y / April / 2};
  serve({{"/dx/sked-b25.csv", HttpReply{200, fixture_text("schedule_utf8_lf.csv")}}});
  const auto texts = download();
  EXPECT_EQ(texts, (std::vector<std::string>{"Téléchargement de la base EiBi (A26)...",
                                             "Téléchargement de la base EiBi (B25)...", kImporting,
                                             "Succès ! 5 stations enregistrées."}));
  EXPECT_EQ(server->requested_paths(), (std::vector<std::string>{"/dx/sked-a26.csv", "/dx/sked-b25.csv"}));
  EXPECT_EQ(eibi_table(file), test_support::fixture_schedule_rows());
}

TEST_F(EibiDownload, NeitherSeasonPublishedIsANetworkErrorAndKeepsTheTable) {
  // With no replies at all each path gets a 404. The fixture's December date makes the download
  // try B26 and then A26, so three texts are expected: one for each attempt and the error.
  serve({});
  const auto texts = download();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[1], "Téléchargement de la base EiBi (A26)...");
  EXPECT_TRUE(texts.back().starts_with("Erreur réseau : ")) << texts.back();
  EXPECT_NE(texts.back().find("404"), std::string::npos) << texts.back();
  EXPECT_EQ(eibi_table(file), old_rows);
}

// Two texts in each case mean that neither the import nor a second season was tried: only a file
// that is not there leads to the previous season, while a 500 or a broken transfer ends the
// download.
TEST_F(EibiDownload, AStalledCutOrFailedTransferIsANetworkErrorAndNeverAShorterSchedule) {
  const std::string body = fixture_text("schedule_utf8_lf.csv");
  const HttpReply replies[] = {
      {200, body, HttpReply::Ending::StallAfterHeaders},
      {200, body, HttpReply::Ending::StallMidBody},
      {200, body, HttpReply::Ending::CloseMidBody},
      {500, body, HttpReply::Ending::Complete},
  };
  for (const HttpReply& reply : replies) {
    // Packs both fields into one number: the last three digits are the HTTP status and what
    // precedes them is the enum value of the ending, so a value of 2 with status 200 would print
    // 2200.
    SCOPED_TRACE(static_cast<int>(reply.ending) * 1000 + reply.status);
    // Stops the previous server before the next one starts. Without this, the assignment in
    // serve() would destroy it only once both were running.
    server.reset();
    serve({{"/dx/sked-b26.csv", reply}});
    const auto texts = download();
    ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
    EXPECT_EQ(texts[0], kWinter26);
    EXPECT_TRUE(texts[1].starts_with("Erreur réseau : ")) << texts[1];
    EXPECT_EQ(eibi_table(file), old_rows);
  }
}

TEST_F(EibiDownload, NoServerListeningIsANetworkError) {
  serve({});
  // The address has to be taken while the server still exists. Destroying the server afterwards
  // leaves a port on which nothing listens. The empty repaint request shows that the download also
  // runs without a callback.
  const EibiServer gone = address();
  server.reset();
  const auto texts = statuses(start_eibi_download(file, gone, {}, options));
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_TRUE(texts[1].starts_with("Erreur réseau : ")) << texts[1];
  EXPECT_EQ(eibi_table(file), old_rows);
}

// A listener on 127.0.0.1 that never accepts, its queue already full: further
// connections are never answered, as with a dead server.
class UnansweredPort {
 public:
  UnansweredPort() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port in the address is zero, so bind lets the kernel choose one and getsockname reads it
    // back. If a call fails, port_ stays 0 and no fillers are opened, which the test checks before
    // it goes on.
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::listen(listener_.get(), 0) != 0 ||
        ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      return;
    }
    port_ = ntohs(address.sin_port);
    // The fillers are non-blocking so that connect returns at once even when its handshake gets no
    // answer. Its result is ignored, because some of these attempts are meant to stay pending.
    for (auto& filler : fillers_) {
      filler = test_support::UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
      ::connect(filler.get(), reinterpret_cast<sockaddr*>(&address), length);
    }
  }
  std::uint16_t port() const { return port_; }

 private:
  // Listener and fillers stay open as long as the object lives; closing them would free the queue,
  // so the object must outlast the download.
  test_support::UniqueFd listener_;
  test_support::UniqueFd fillers_[4];
  std::uint16_t port_ = 0;
};

TEST_F(EibiDownload, AServerThatNeverAnswersTimesOutConnecting) {
  const UnansweredPort dead;
  ASSERT_NE(dead.port(), 0);
  options.limits.connect_timeout = 1s;
  const auto texts = statuses(start_eibi_download(file, EibiServer{"127.0.0.1", dead.port()}, {}, options));
  ASSERT_EQ(texts.size(), 2u) << testing::PrintToString(texts);
  EXPECT_TRUE(texts[1].starts_with("Erreur réseau : ")) << texts[1];
  EXPECT_EQ(eibi_table(file), old_rows);
}

TEST_F(EibiDownload, ABodyThatCannotBeKeptIsAReadError) {
  // The fixture file is longer than 100 bytes, so the transfer breaks the size limit. The
  // importing text is absent because the body is refused before the database is touched.
  options.limits.max_body_bytes = 100;
  serve({{"/dx/sked-b26.csv", HttpReply{200, fixture_text("schedule_utf8_lf.csv")}}});
  EXPECT_EQ(download(), (std::vector<std::string>{kWinter26, "Erreur lors de la lecture des données réseau."}));
  EXPECT_EQ(eibi_table(file), old_rows);
}

TEST_F(EibiDownload, DatabaseFailuresHaveTheirOwnTexts) {
  serve({{"/dx/sked-b26.csv", HttpReply{200, fixture_text("schedule_utf8_lf.csv")}}});
  // SQLite creates a missing file but not a missing directory, so opening this path fails even for
  // a user with full rights.
  const auto unopenable = scratch_->path() / "missing" / "memories.db";
  EXPECT_EQ(statuses(start_eibi_download(unopenable, address(), {}, options)),
            (std::vector<std::string>{kWinter26, kImporting, "Erreur : memories.db verrouillé."}));

  // The operator's own write holds the file for longer than the download waits.
  auto writer = Connection::open(file);
  ASSERT_TRUE(writer);
  // IMMEDIATE takes the write lock at once; a plain BEGIN would lock nothing until the first
  // statement. The download then waits its 200 ms and gives up.
  ASSERT_TRUE(writer->execute("BEGIN IMMEDIATE"));
  options.busy_timeout_ms = 200;
  EXPECT_EQ(download(), (std::vector<std::string>{kWinter26, kImporting, "Erreur de transaction SQLite."}));
  ASSERT_TRUE(writer->execute("ROLLBACK"));
  EXPECT_EQ(eibi_table(file), old_rows);
}

TEST_F(EibiDownload, APageWithoutScheduleLinesLeavesTheScheduleAsItWas) {
  // The reply is a 200, so only the absence of usable rows can stop the import. replace_schedule()
  // itself accepts an empty list and would empty the table, hence the need to stop earlier.
  serve({{"/dx/sked-b26.csv", HttpReply{200, "<html><body><p>Bienvenue ; portail</p></body></html>\n"}}});
  EXPECT_EQ(download(), (std::vector<std::string>{kWinter26, kImporting, "Erreur lors de la lecture des données réseau."}));
  EXPECT_EQ(eibi_table(file), old_rows);
}

TEST_F(EibiDownload, GoesOnToTheEndWhenNobodyReadsTheTexts) {
  serve({{"/dx/sked-b26.csv", HttpReply{200, fixture_text("schedule_utf8_crlf.csv")}}});
  auto [status, receiver] = make_channel<std::string>();
  { const auto dropped = std::move(receiver); }
  // Called directly and not through a thread, so the table can be checked as soon as it returns.
  // The receiver was destroyed just above, which makes each send go to a closed channel.
  run_eibi_download(file, address(), status, repaints.request(), options);
  EXPECT_EQ(repaints.count->load(), 0) << "no repaint for a text nobody reads";
  EXPECT_EQ(eibi_table(file), test_support::fixture_schedule_rows());
}

TEST_F(EibiDownload, TheRealScheduleArrivesWhole) {
  const auto path = test_support::real_schedule_file();
  if (!std::filesystem::exists(path)) GTEST_SKIP() << "no real schedule at " << path;
  serve({{"/dx/sked-b26.csv", HttpReply{200, test_support::read_text_file(path)}}});
  EXPECT_EQ(download(), (std::vector<std::string>{kWinter26, kImporting, "Succès ! 9391 stations enregistrées."}));
  EXPECT_EQ(eibi_table(file).size(), test_support::kRealScheduleLines);
}

TEST(DownloadThread, AnExceptionOutOfTheWorkIsItsLastText) {
  struct Case {
    void (*fail)();
    std::string text;
  };
  // The last case throws an int, which has no what() text, so the message carries no reason in
  // brackets.
  const Case cases[] = {
      {[] { throw std::bad_alloc(); }, "Erreur : téléchargement interrompu (std::bad_alloc)."},
      {[] { throw std::runtime_error("disque plein"); }, "Erreur : téléchargement interrompu (disque plein)."},
      {[] { throw 7; }, "Erreur : téléchargement interrompu."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const RepaintCounter repaints;
    auto receiver = start_download_thread(
        [fail = c.fail](const Sender<std::string>& status, const RepaintRequest&) {
          status.send(kWinter26);
          fail();
        },
        repaints.request());
    EXPECT_EQ(statuses(std::move(receiver)), (std::vector<std::string>{kWinter26, c.text}));
    // The work sends its own text without asking for a repaint, so the single count comes from the
    // thread's handling of the exception.
    EXPECT_EQ(repaints.count->load(), 1) << "a repaint for the text the thread adds";
  }
}

TEST(DownloadThread, AThreadThatCannotStartSaysWhyAndClosesTheChannel) {
  const RepaintCounter repaints;
  auto ran = std::make_shared<std::atomic<bool>>(false);
  // The third argument replaces the launcher. The text it returns is the reason for the failure,
  // and it drops the function it was given, so `ran` must stay false.
  auto receiver = start_download_thread(
      [ran](const Sender<std::string>&, const RepaintRequest&) { ran->store(true); }, repaints.request(),
      [](std::function<void()>) -> std::optional<std::string> { return "Resource temporarily unavailable"; });
  // Nothing runs: the text and the closing are there once the call returns.
  EXPECT_EQ(receiver.try_receive(),
            "Erreur : impossible de démarrer le téléchargement (Resource temporarily unavailable).");
  EXPECT_TRUE(receiver.closed());
  EXPECT_EQ(repaints.count->load(), 1);
  EXPECT_FALSE(ran->load());
}

TEST(EibiServerAddress, ParsesHostAndPort) {
  EXPECT_EQ(EibiServer{}, (EibiServer{"www.eibispace.de", 80}));
  EXPECT_EQ(EibiServer::parse("127.0.0.1:8080"), (EibiServer{"127.0.0.1", 8080}));
  EXPECT_EQ(EibiServer::parse("example.org"), (EibiServer{"example.org", 80}));
  EXPECT_EQ(EibiServer::parse("[::1]:8080"), (EibiServer{"::1", 8080}));
  EXPECT_EQ(EibiServer::parse("[::1]:8080")->url("/dx/x.csv"), "http://[::1]:8080/dx/x.csv");
  EXPECT_EQ(EibiServer::parse("127.0.0.1:8080")->url("/dx/sked-b26.csv"), "http://127.0.0.1:8080/dx/sked-b26.csv");
  // Each entry breaks a rule: a missing host or port, a port outside 1 to 65535, trailing
  // characters, a space, a path, an IPv6 address without proper brackets, or a user name.
  for (const std::string_view bad : {"", ":80", "host:", "host:0", "host:65536", "host:80x", "a b:80",
                                     "host/path:80", "::1", "[::1", "[::1]80", "user@host"}) {
    EXPECT_FALSE(EibiServer::parse(bad)) << bad;
  }
}

TEST(EibiServerAddress, TheEnvironmentOverridesTheDefaultWhenValid) {
  ASSERT_EQ(::setenv(EibiServer::kEnvironmentVariable, "127.0.0.1:8080", 1), 0);
  EXPECT_EQ(EibiServer::from_environment(), (EibiServer{"127.0.0.1", 8080}));
  ASSERT_EQ(::setenv(EibiServer::kEnvironmentVariable, "not an address", 1), 0);
  EXPECT_EQ(EibiServer::from_environment(), EibiServer{});
  // Besides testing the default, this removes the variable from the process environment so that
  // later tests do not inherit it.
  ASSERT_EQ(::unsetenv(EibiServer::kEnvironmentVariable), 0);
  EXPECT_EQ(EibiServer::from_environment(), EibiServer{});
}

}  // namespace
}  // namespace ondalink::db
