/*
 * Runs a real LineServer on the loopback interface and checks both ends of it: what a client reads
 * back, and what its session was given. Sessions made by the recording factory note their lines
 * and end calls in a shared SessionLog, numbered in the order they are made, so the tests greet
 * clients one by one to know which number belongs to whom. The server works in its own time, so
 * effects with no reply to wait for are polled up to a deadline. The later tests do without the
 * fixture: they watch the client count from inside the session callbacks, try a bad address and
 * read the keepalive options back from a socket.
 */
#include "net/server/line_server.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/server/listener.hpp"
#include "net/server/server_limits.hpp"
#include "net/server/server_loop.hpp"
#include "recording_session.hpp"
#include "support/polling.hpp"
#include "test_client.hpp"

namespace ondalink::net {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;
using test::SessionLog;
using test::TestClient;
using test_support::poll_until;

// An upper limit for something the server does in its own time, not a pause: a check fails only
// once all of it has gone by.
constexpr auto kDeadline = 5s;

class LineServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port, so tests don't collide with each other or with a
    // running service; port() gives the real one.
    server_ = std::make_unique<LineServer>("127.0.0.1:0", test::recording_sessions(log_));
    // A fatal failure here keeps the test body from running against a server that does not listen.
    ASSERT_TRUE(server_->status().listening) << server_->status().error;
  }

  std::uint16_t port() const { return server_->status().port; }

  // A client the server has accepted and answered once.
  static ::testing::AssertionResult greeted(TestClient& client) {
    // The round trip matters: a connect can succeed while the connection still waits in the
    // system's queue. Once the echo is back, the session exists and its number in log_ is settled.
    // It also leaves "hello" as the first line on record.
    if (!client.connected()) return ::testing::AssertionFailure() << "not connected";
    if (!client.send("hello\n")) return ::testing::AssertionFailure() << "send failed";
    const auto reply = client.read_line();
    if (reply != "echo:hello") return ::testing::AssertionFailure() << "reply: " << reply.value_or("(none)");
    return ::testing::AssertionSuccess();
  }

  bool ends_promptly(std::size_t session) const {
    return poll_until(kDeadline, [&] { return log_->ended(session); });
  }

  // Declared before server_, so it is destroyed after it: sessions ended by the server's
  // destructor still have a log to write to.
  std::shared_ptr<SessionLog> log_ = std::make_shared<SessionLog>();
  std::unique_ptr<LineServer> server_;
};

struct ChunkCase {
  const char* name;
  std::vector<std::string> chunks;  // sent one after the other, each in its own write
  std::vector<std::string> lines;   // what the session must see
  // Can be shorter than lines, since "silent" is seen by the session but sends nothing back.
  std::vector<std::string> replies;
};

TEST_F(LineServerTest, AnswersEachLineHoweverItArrives) {
  // Lines are cut at '\n' alone, so a CR stays on the end: "a\r\n" reaches the session as "a\r".
  // In the last case the s suffix keeps the text after the NUL, and the space ends the \xff
  // escape, which would otherwise take in the b as another hex digit.
  const ChunkCase cases[] = {
      {"one line", {"f\n"}, {"f"}, {"echo:f"}},
      {"split over writes", {"fr", "e", "q\n"}, {"freq"}, {"echo:freq"}},
      {"several in one write", {"a\nb\nc\n"}, {"a", "b", "c"}, {"echo:a", "echo:b", "echo:c"}},
      {"CRLF endings", {"a\r\nb\r\n"}, {"a\r", "b\r"}, {"echo:a\r", "echo:b\r"}},
      {"CR and LF apart", {"a\r", "\n"}, {"a\r"}, {"echo:a\r"}},
      {"a line ending in the next write", {"a\nb", "c\n"}, {"a", "bc"}, {"echo:a", "echo:bc"}},
      {"empty line and empty answer", {"\nsilent\nf\n"}, {"", "silent", "f"}, {"echo:", "echo:f"}},
      {"any byte", {"a\0\xff b\n"s}, {"a\0\xff b"s}, {"echo:a\0\xff b"s}},
  };
  // Each case opens one connection, so the case's place in the table is also its session number.
  std::size_t session = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client(port());
    ASSERT_TRUE(client.connected());
    for (const auto& chunk : c.chunks) {
      ASSERT_TRUE(client.send(chunk));
      // Time for the server to read the chunk on its own.
      std::this_thread::sleep_for(20ms);
    }
    // Reading the replies comes first: a session records a line before it answers, and every case
    // ends with a line that is answered, so the last reply proves that all the lines are on
    // record.
    for (const auto& reply : c.replies) EXPECT_EQ(client.read_line(), reply);
    EXPECT_EQ(log_->lines(session), c.lines);
    ++session;
  }
}

TEST_F(LineServerTest, QuitClosesOnceTheAnswerIsSent) {
  TestClient client(port());
  // All three lines go in one write, so "after" may already be in the server's hands when "quit"
  // is answered. It must still not reach the session.
  ASSERT_TRUE(client.send("f\nquit\nafter\n"));
  EXPECT_EQ(client.read_line(), "echo:f");
  EXPECT_EQ(client.read_line(), "bye");
  EXPECT_TRUE(client.wait_until_closed());
  ASSERT_TRUE(ends_promptly(0));
  EXPECT_EQ(log_->lines(0), (std::vector<std::string>{"f", "quit"}));
  EXPECT_TRUE(poll_until(kDeadline, [&] { return server_->status().clients == 0; }));
  // Counted after the client has left the status, so an end call made twice on the way out would
  // show as 2.
  EXPECT_EQ(log_->end_calls(0), 1);
}

TEST_F(LineServerTest, RefusesANinthClientWhileServingEight) {
  std::vector<std::unique_ptr<TestClient>> clients;
  for (std::size_t i = 0; i < kMaxClients; ++i) {
    clients.push_back(std::make_unique<TestClient>(port()));
    ASSERT_TRUE(greeted(*clients.back())) << "client " << i;
  }
  EXPECT_EQ(server_->status().clients, kMaxClients);

  // The system completes the connection before the server has a say, so the ninth client does
  // connect. The refusal shows as a close.
  TestClient ninth(port());
  ASSERT_TRUE(ninth.connected());
  EXPECT_TRUE(ninth.wait_until_closed());
  for (auto& client : clients) {
    ASSERT_TRUE(client->send("again\n"));
    EXPECT_EQ(client->read_line(), "echo:again");
  }
  // The refused client must not have cost a session: the factory ran once for each client served.
  EXPECT_EQ(log_->session_count(), kMaxClients);

  // A place taken again once a client leaves.
  clients.front()->close();
  // Session 0 is the front client's, as it was greeted first.
  ASSERT_TRUE(ends_promptly(0));
  EXPECT_TRUE(poll_until(kDeadline, [&] { return server_->status().clients == kMaxClients - 1; }));
  TestClient next(port());
  EXPECT_TRUE(greeted(next));
}

TEST_F(LineServerTest, ClosesAClientWhoseLineIsTooLong) {
  struct LengthCase {
    const char* name;
    std::string text;
    bool answered;
  };
  // The limit leaves out the newline: kMaxLineBytes letters and a '\n' are still answered, one
  // letter more is not. The last case shows that the server must not wait for the newline before
  // it gives up, or a client could make it store text without end.
  const std::string longest(kMaxLineBytes, 'a');
  const LengthCase cases[] = {
      {"longest line", longest + "\n", true},
      {"one byte more", longest + "a\n", false},
      {"one byte more, newline not sent yet", longest + "a", false},
  };
  std::size_t session = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestClient client(port());
    ASSERT_TRUE(greeted(client));
    ASSERT_TRUE(client.send(c.text));
    if (c.answered) {
      EXPECT_EQ(client.read_line(), "echo:" + longest);
      EXPECT_FALSE(log_->ended(session));
    } else {
      EXPECT_TRUE(client.wait_until_closed());
      EXPECT_TRUE(ends_promptly(session));
      // Only the greeting is on record: no part of the long line was handed to the session.
      EXPECT_EQ(log_->lines(session), std::vector<std::string>{"hello"});
    }
    ++session;
  }
}

TEST_F(LineServerTest, EndsTheSessionAsSoonAsItsClientGoes) {
  // A station program that keyed the transmitter, then quit or crashed.
  for (const bool crashed : {false, true}) {
    SCOPED_TRACE(crashed ? "reset" : "closed");
    // Taken before connecting, so it is the number the next session will get: 0 on the first
    // round, 1 on the second.
    const std::size_t session = log_->session_count();
    TestClient client(port());
    ASSERT_TRUE(client.send("T 1\n"));
    ASSERT_EQ(client.read_line(), "echo:T 1");
    crashed ? client.abort() : client.close();
    EXPECT_TRUE(ends_promptly(session));
    // The count must be exactly one whichever way the connection went, as end() is the session's
    // chance to undo what its client left on.
    EXPECT_EQ(log_->end_calls(session), 1);
  }
}

TEST_F(LineServerTest, AClientThatDoesNotReadIsDroppedWithoutDelayingOthers) {
  TestClient stuck(port());
  // A small receive buffer fills early, so the server's writes to this client stall after less
  // text.
  stuck.shrink_receive_buffer();
  ASSERT_TRUE(greeted(stuck));
  TestClient other(port());
  ASSERT_TRUE(greeted(other));

  // Far more answer text than the sockets can hold between them.
  ASSERT_TRUE(stuck.send("big\nbig\nbig\nbig\n"));
  // Sent while the big answers are still stuck: the reply shows that the server does not block on
  // one client's socket.
  ASSERT_TRUE(other.send("ping\n"));
  EXPECT_EQ(other.read_line(), "echo:ping");

  // Each turn asks for another big answer, so the backlog grows until the server drops the client.
  // The result of send is ignored because it may fail once that has happened.
  ASSERT_TRUE(poll_until(kDeadline, [&] {
    stuck.send("big\n");
    return log_->ended(0);
  }));
  EXPECT_TRUE(stuck.wait_until_closed());
  ASSERT_TRUE(other.send("ping\n"));
  EXPECT_EQ(other.read_line(), "echo:ping");
  // Session 1 belongs to the other client, greeted second.
  EXPECT_FALSE(log_->ended(1));
}

TEST_F(LineServerTest, ASessionThatThrowsTakesOnlyItsOwnClient) {
  TestClient failing(port());
  ASSERT_TRUE(greeted(failing));
  TestClient other(port());
  ASSERT_TRUE(greeted(other));

  ASSERT_TRUE(failing.send("throw\n"));
  EXPECT_TRUE(failing.wait_until_closed());
  // A session that threw from answer() still gets its end() call.
  EXPECT_TRUE(ends_promptly(0));
  ASSERT_TRUE(other.send("ping\n"));
  EXPECT_EQ(other.read_line(), "echo:ping");
  EXPECT_TRUE(server_->status().listening);
}

TEST_F(LineServerTest, ReportsAnAddressInUseAndKeepsServing) {
  const std::string address = "127.0.0.1:" + std::to_string(port());
  // The constructor does not throw when the port is taken: the failure is read from the status.
  // The message is compared word for word, so changing its text means changing this test.
  const LineServer second(address, test::recording_sessions(log_));
  const ServerStatus status = second.status();
  EXPECT_FALSE(status.listening);
  EXPECT_EQ(status.error, "Adresse occupée : " + address);
  EXPECT_EQ(status.clients, 0u);

  TestClient client(port());
  EXPECT_TRUE(greeted(client));
  // The status shows the port really bound, not the 0 the server was given.
  EXPECT_EQ(server_->status().address, address);
}

// Notes the number of clients the status gives as a session is made and as it
// ends, when the interface is told to show it again.
class CountingSessions {
 public:
  // The factory and its sessions keep a plain reference to this object, so it must outlive the
  // server. The test declares it first for that reason.
  SessionFactory factory() {
    return [this]() -> std::unique_ptr<LineSession> {
      note();
      return std::make_unique<Session>(*this);
    };
  }
  // Must be called before the first client connects: note() uses the pointer without a null check.
  void watch(const LineServer& server) { server_ = &server; }
  std::vector<std::size_t> counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
  }

 private:
  class Session : public LineSession {
   public:
    explicit Session(CountingSessions& owner) : owner_(owner) {}
    std::string answer(std::string_view line) override { return std::string(line) + "\n"; }
    bool wants_close() const override { return false; }
    void end() override { owner_.note(); }

   private:
    CountingSessions& owner_;
  };

  void note() {
    std::lock_guard lock(mutex_);
    // Asks for the status from within the server's own callback. If the server held a lock that
    // status() needs while making or ending a session, this would deadlock.
    counts_.push_back(server_.load()->status().clients);
  }

  // Atomic because the test sets it while the server may already be running, and the callbacks
  // read it.
  std::atomic<const LineServer*> server_{nullptr};
  mutable std::mutex mutex_;
  std::vector<std::size_t> counts_;
};

TEST(LineServer, CountsAClientFromItsSessionToItsEnd) {
  CountingSessions sessions;
  LineServer server("127.0.0.1:0", sessions.factory());
  sessions.watch(server);
  {
    TestClient first(server.status().port);
    ASSERT_TRUE(first.send("a\n"));
    ASSERT_EQ(first.read_line(), "a");
    TestClient second(server.status().port);
    ASSERT_TRUE(second.send("b\n"));
    ASSERT_EQ(second.read_line(), "b");
  }
  // Two sessions made and two ended give four notes.
  ASSERT_TRUE(poll_until(kDeadline, [&] { return sessions.counts().size() == 4; }));
  // The first client makes 1 and the second 2. When both leave, the notes are 1, then 0. So a
  // client is already counted when its session is made, and no longer counted when end() is
  // called.
  EXPECT_EQ(sessions.counts(), (std::vector<std::size_t>{1, 2, 1, 0}));
  EXPECT_EQ(server.status().clients, 0u);
}

TEST(LineServer, ReportsAnInvalidAddress) {
  const auto log = std::make_shared<SessionLog>();
  // A host name other than localhost is refused as an address, not looked up.
  const LineServer server("radio.local:4532", test::recording_sessions(log));
  EXPECT_FALSE(server.status().listening);
  EXPECT_EQ(server.status().error, "Adresse invalide : radio.local:4532");
}

TEST(LineServer, KeepaliveProbesAnAcceptedConnection) {
  const Listener listener = open_listener("127.0.0.1:0");
  ASSERT_TRUE(listener.socket.valid()) << listener.error;
  TestClient client(listener.port);
  ASSERT_TRUE(client.connected());
  pollfd wait{listener.socket.get(), POLLIN, 0};
  // Waits for the connection to be ready to accept, with a limit, so a missing one fails the test
  // instead of hanging it.
  ASSERT_EQ(::poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kDeadline).count())), 1);
  const UniqueFd accepted(::accept4(listener.socket.get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  ASSERT_TRUE(accepted.valid());

  ASSERT_TRUE(enable_keepalive(accepted.get()));
  // Read back from the system, so an option that was set at the wrong level or to the wrong value
  // shows. TCP_USER_TIMEOUT is in milliseconds, while the idle time and the interval are in
  // seconds.
  const struct {
    const char* name;
    int level;
    int option;
    int expected;
  } options[] = {
      {"SO_KEEPALIVE", SOL_SOCKET, SO_KEEPALIVE, 1},
      {"TCP_KEEPIDLE", IPPROTO_TCP, TCP_KEEPIDLE, kKeepAliveIdleSeconds},
      {"TCP_KEEPINTVL", IPPROTO_TCP, TCP_KEEPINTVL, kKeepAliveIntervalSeconds},
      {"TCP_KEEPCNT", IPPROTO_TCP, TCP_KEEPCNT, kKeepAliveProbes},
      {"TCP_USER_TIMEOUT", IPPROTO_TCP, TCP_USER_TIMEOUT, kUnacknowledgedLimitMs},
  };
  for (const auto& o : options) {
    SCOPED_TRACE(o.name);
    int value = -1;
    socklen_t size = sizeof value;
    ASSERT_EQ(::getsockopt(accepted.get(), o.level, o.option, &value, &size), 0);
    EXPECT_EQ(value, o.expected);
  }
}

TEST_F(LineServerTest, ClosingEndsSessionsAndFreesThePort) {
  TestClient client(port());
  ASSERT_TRUE(greeted(client));
  // Kept now, because port() needs the server that is about to go.
  const std::string address = "127.0.0.1:" + std::to_string(port());

  server_.reset();
  // Checked without polling: the destructor must not return before the sessions are ended.
  EXPECT_EQ(log_->end_calls(0), 1);
  EXPECT_TRUE(client.wait_until_closed());

  // The server closed the old connection first, so the system may still hold it on this port.
  // Listening again at once works only if the listener allows the address to be reused.
  const LineServer again(address, test::recording_sessions(log_));
  ASSERT_TRUE(again.status().listening) << again.status().error;
  TestClient next(again.status().port);
  EXPECT_TRUE(greeted(next));
}

}  // namespace
}  // namespace ondalink::net
