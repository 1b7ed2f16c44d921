/*
 * Runs the worker that serves the radio's serial line and checks the frames it writes and the
 * events it gives back. Most tests use a simulated radio that can lose or garble a chosen frame.
 * Those that need to act at an exact step of the cycle use a scripted port. Commands enter through
 * a channel, and keying also goes through a transmit state shared with the worker, so both have to
 * agree before a key goes out. Counters tell the reasons for a repeated frame apart. The worker
 * mostly has its own thread, hence the waits with wide limits.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "scripted_port.hpp"
#include "sim_link.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::Bytes;
using test_support::command_bytes;
using test_support::poll_bytes;
using test_support::SimLink;

// Compares whole frames, so a poll and a set command that share their leading bytes are counted
// apart.
std::size_t count_of(const std::vector<Bytes>& frames, const Bytes& frame) {
  return static_cast<std::size_t>(std::count(frames.begin(), frames.end(), frame));
}

bool is_rotation_frame(const Bytes& frame) {
  for (const civ::Poll poll : kReceiveRotation) {
    if (frame == poll_bytes(poll)) return true;
  }
  return false;
}

TEST(LinkWorker, WritesCommandsInOrderAndKeepsTheirFilterForDataMode) {
  SimLink link;
  link.send(cmd::SetMode{Mode::Usb, 3});
  link.send(cmd::SetDataMode{true});
  link.send(cmd::SetFrequency{7'100'000});
  // Commands go out in order, so once the last one is on the line the two before it have been
  // written too.
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetFrequency{7'100'000})));

  std::vector<Bytes> commands;
  for (const Bytes& frame : link.frames()) {
    // The command byte is at index 4, and 0x1A needs the byte after it as well. The polls written
    // in between must not get into the list, which is compared as a whole.
    if (frame[4] == 0x06 || (frame[4] == 0x1A && frame[5] == 0x06) || frame[4] == 0x05) commands.push_back(frame);
  }
  EXPECT_EQ(commands, (std::vector<Bytes>{
                          {0xFE, 0xFE, 0x94, 0xE0, 0x06, 0x01, 0x03, 0xFD},
                          {0xFE, 0xFE, 0x94, 0xE0, 0x1A, 0x06, 0x01, 0x03, 0xFD},
                          {0xFE, 0xFE, 0x94, 0xE0, 0x05, 0x00, 0x00, 0x10, 0x07, 0x00, 0xFD},
                      }));
  const auto radio = link.radio().radio();
  EXPECT_EQ(radio.vfo(0).frequency, 7'100'000u);
  EXPECT_TRUE(radio.vfo(0).data);
}

TEST(LinkWorker, DataModeBeforeAnyModeCarriesFilterOne) {
  SimLink link;
  link.send(cmd::SetDataMode{true});
  // The data mode frame has to carry a filter. With no mode sent before, there is none to reuse,
  // and the last byte before FD is 1, where the test above finds the 3 of its SetMode.
  EXPECT_TRUE(link.wait_for_frame({0xFE, 0xFE, 0x94, 0xE0, 0x1A, 0x06, 0x01, 0x01, 0xFD}));
}

TEST(LinkWorker, ReceivePollsFollowTheirPlans) {
  SimLink link;
  std::this_thread::sleep_for(1500ms);
  link.stop();
  const auto frames = link.frames();

  // About every 40, 80 and 150 ms; generous bounds, the machine may be busy.
  const auto s_meter = count_of(frames, poll_bytes(civ::Poll::SMeter));
  const auto status = count_of(frames, poll_bytes(civ::Poll::TransmitStatus));
  // 1500 ms at one poll per 40 ms gives 37, or 38 with one at the very start, hence the upper
  // bound. The lower bound is about a third of that, for a slow machine. The rotation's limit of
  // 11 comes the same way from 150 ms.
  EXPECT_GE(s_meter, 12u);
  EXPECT_LE(s_meter, 38u);
  EXPECT_GE(status, 6u);
  EXPECT_LE(status, s_meter);

  std::vector<Bytes> rotation;
  std::copy_if(frames.begin(), frames.end(), std::back_inserter(rotation), is_rotation_frame);
  EXPECT_GE(rotation.size(), 4u);
  EXPECT_LE(rotation.size(), 11u);
  for (std::size_t i = 0; i < rotation.size(); ++i) {
    // The rotation starts at slot 0, takes its polls in turn and wraps round. A skipped or doubled
    // slot would shift every comparison after it.
    EXPECT_EQ(rotation[i], poll_bytes(kReceiveRotation[i % kReceiveRotation.size()])) << "slot " << i;
  }
  // Frequency and mode about every 200 ms, for a radio that reports no front-panel change.
  const auto frequency = count_of(frames, poll_bytes(civ::Poll::Frequency));
  EXPECT_GE(frequency, 4u);
  EXPECT_LE(frequency, 9u);
  EXPECT_EQ(count_of(frames, poll_bytes(civ::Poll::ModeFilter)), frequency);
  EXPECT_EQ(count_of(frames, poll_bytes(civ::Poll::Vfo)), 0u) << "a bare 07 throws the radio out of memory mode";
  EXPECT_EQ(count_of(frames, poll_bytes(civ::Poll::PowerMeter)), 0u);
}

TEST(LinkWorker, TransmitPollsOnlyMetersAndStatusThenResumesTheRotationWhereItStopped) {
  SimLink link;
  // Long enough for some rotation polls before the key. The check at the end needs one of them to
  // know where the rotation stopped.
  std::this_thread::sleep_for(500ms);
  link.key();
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetPtt{true})));
  std::this_thread::sleep_for(600ms);
  link.unkey();
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetPtt{false})));
  std::this_thread::sleep_for(600ms);
  link.stop();

  const auto frames = link.frames();
  const auto key = std::find(frames.begin(), frames.end(), command_bytes(cmd::SetPtt{true}));
  const auto unkey = std::find(frames.begin(), frames.end(), command_bytes(cmd::SetPtt{false}));
  // A key that was not found would be end(), which comes before nothing, so this also covers a
  // missing key. The range between the two is then valid to walk.
  ASSERT_LT(key, unkey);

  std::vector<Bytes> meters;
  for (auto it = key + 1; it != unkey; ++it) {
    EXPECT_FALSE(is_rotation_frame(*it)) << "no receive polls while transmitting";
    EXPECT_NE(*it, poll_bytes(civ::Poll::SMeter));
    // Only the 0x15 frames are collected, as status polls run on their own plan and fall between
    // the meters at no fixed place.
    if ((*it)[4] == 0x15) meters.push_back(*it);
  }
  ASSERT_GE(meters.size(), 5u);
  for (std::size_t i = 0; i < meters.size(); ++i) {
    EXPECT_EQ(meters[i], poll_bytes(kTransmitMeterRotation[i % kTransmitMeterRotation.size()])) << "meter slot " << i;
  }
  EXPECT_GE(std::count(key, unkey, poll_bytes(civ::Poll::TransmitStatus)), 3);

  // A reverse iterator made from key points at the frame just before it, so the search walks back
  // to the last rotation poll before transmitting.
  const auto last_before = std::find_if(std::make_reverse_iterator(key), frames.rend(), is_rotation_frame);
  const auto first_after = std::find_if(unkey, frames.end(), is_rotation_frame);
  ASSERT_NE(last_before, frames.rend());
  ASSERT_NE(first_after, frames.end());
  const auto index_of = [](const Bytes& frame) {
    for (std::size_t i = 0; i < kReceiveRotation.size(); ++i) {
      if (frame == poll_bytes(kReceiveRotation[i])) return i;
    }
    return kReceiveRotation.size();
  };
  // If the last poll before the key was slot 2, the first one after the unkey must be slot 3, and
  // after the last slot comes slot 0. A rotation restarted from the top on each transmission would
  // starve its later slots.
  EXPECT_EQ(index_of(*first_after), (index_of(*last_before) + 1) % kReceiveRotation.size());
}

TEST(LinkWorker, RepliesAndUnaskedReportsBecomeEventsWithARepaintPerRead) {
  SimLink link;
  const auto polled = link.wait_for_event<evt::Frequency>();
  ASSERT_TRUE(polled);
  EXPECT_EQ(polled->hz, 14'074'000u);
  EXPECT_TRUE(link.wait_for_event<evt::Meter>());

  link.radio().tune(7'123'450);
  const auto reported = test_support::poll_until(3s, [&]() -> std::optional<evt::Frequency> {
    // A short wait inside the longer one: polls may still have queued 14.074 MHz events, which are
    // thrown away until the new frequency comes.
    auto e = link.wait_for_event<evt::Frequency>(10ms);
    if (e && e->hz == 7'123'450u) return e;
    return std::nullopt;
  });
  EXPECT_TRUE(reported);
  // One wake of the interface for all the replies a read brought.
  EXPECT_GE(link.repaints(), 2);
  EXPECT_LE(link.repaints(), static_cast<int>(link.events().size()));
}

// A worker run on the test's own thread over a scripted port: what happens at
// each point of its cycle is decided by the test, not by thread timing.
class ScriptedLink {
 public:
  // The channel ends come out as local names and have to be moved into the members. commands_
  // stays here while the worker runs, so hooks can go on sending.
  ScriptedLink() {
    auto [command_tx, command_rx] = make_channel<RadioCommand>();
    auto [event_tx, event_rx] = make_channel<RadioEvent>();
    commands_ = std::move(command_tx);
    command_rx_ = std::move(command_rx);
    event_tx_ = std::move(event_tx);
    events_ = std::move(event_rx);
  }

  void send(RadioCommand command) { commands_.send(std::move(command)); }
  // Goes through the shared transmit state and the command channel together. A bare SetPtt in the
  // channel would leave the state without a key.
  void key() { test_support::ask_ptt(*transmit_, commands_, true); }
  void unkey() { test_support::ask_ptt(*transmit_, commands_, false); }
  void stop() { stop_->store(true); }
  test_support::ScriptedPort::Shared& port() { return *port_; }

  std::chrono::milliseconds after_command = 1ms;
  // Called on the worker's thread after each event, where the interface's repaint would be.
  std::function<void()> on_event;

  // Gives the receiving command end and the sending event end away, so it can be called once per
  // object. It returns when the worker does, so a stop must be set beforehand or by a hook.
  // after_command and on_event are read here and have to be set before the call.
  void run() {
    LinkTiming timing;
    timing.after_command = after_command;
    // An hour keeps the periodic polls out of the written frames, which leaves commands, their
    // read-backs and the unkeys to compare.
    timing.meter_interval = timing.status_interval = timing.rotation_interval = 1h;  // no polls
    LinkWorker worker({std::make_unique<test_support::ScriptedPort>(port_), std::move(command_rx_),
                       std::move(event_tx_), on_event, stop_, 115200, transmit_},
                      timing);
    worker.run();
  }

  std::vector<Bytes> written() {
    // Returns a copy made under the port's mutex, as other code may be writing to the list
    // meanwhile.
    std::lock_guard lock(port_->mutex);
    return port_->written;
  }

 private:
  std::shared_ptr<test_support::ScriptedPort::Shared> port_ = std::make_shared<test_support::ScriptedPort::Shared>();
  Sender<RadioCommand> commands_;
  Receiver<RadioCommand> command_rx_;
  Sender<RadioEvent> event_tx_;
  Receiver<RadioEvent> events_;
  StopFlag stop_ = make_stop_flag();
  std::shared_ptr<TransmitState> transmit_ = std::make_shared<TransmitState>();
};

std::vector<Bytes> frames_of(std::initializer_list<RadioCommand> commands) {
  std::vector<Bytes> out;
  for (const RadioCommand& c : commands) out.push_back(command_bytes(c));
  return out;
}

// The frames of the transmit family (key, unkey, status read) taken out.
std::vector<Bytes> without_transmit_frames(const std::vector<Bytes>& frames) {
  std::vector<Bytes> out;
  for (const Bytes& f : frames) {
    // A key, an unkey and a status read share the bytes 0x1C 0x00. The size check comes first so
    // that a shorter frame is kept without reading past its end.
    if (f.size() >= 7 && f[4] == 0x1C && f[5] == 0x00) continue;
    out.push_back(f);
  }
  return out;
}

TEST(LinkWorkerIntake, OnTheStopTheRadioIsUnkeyedFirstThenWhatCameBeforeTheDisconnectGoesOutButAKey) {
  using Clock = std::chrono::steady_clock;
  const Bytes unkey = command_bytes(cmd::SetPtt{false});
  const Bytes key = command_bytes(cmd::SetPtt{true});
  {
    SCOPED_TRACE("a key queued before the Disconnect, nobody believing the radio keyed");
    ScriptedLink link;
    // Everything is queued and the stop set before the worker starts, so its first cycle finds the
    // whole situation at once. Level 11 stands before the Disconnect and is written, the key is
    // dropped, and level 99 after the Disconnect is left out.
    link.send(cmd::SetLevel{Level::AfGain, 11});
    link.key();
    link.send(cmd::Disconnect{});
    link.send(cmd::SetLevel{Level::AfGain, 99});
    link.stop();
    const auto started = Clock::now();
    link.run();
    // The radio never confirms here: the unkey is written again until the limit.
    EXPECT_LT(Clock::now() - started, kClosingUnkeyLimit + 300ms);
    const auto written = link.written();
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(written.front(), unkey);
    EXPECT_EQ(std::count(written.begin(), written.end(), key), 0);
    // No answer is scripted, so the worker has no sign that the radio has stopped transmitting and
    // repeats the unkey until the limit. Five is a low bound on those repeats.
    EXPECT_GE(std::count(written.begin(), written.end(), unkey), 5);
    EXPECT_EQ(without_transmit_frames(written), frames_of({cmd::SetLevel{Level::AfGain, 11}}));
  }
  {
    SCOPED_TRACE("the Disconnect was taken in an earlier cycle");
    ScriptedLink link;
    link.send(cmd::SetLevel{Level::AfGain, 11});
    link.send(cmd::Disconnect{});
    // By the first read the Disconnect has been taken from the channel. The level and the key sent
    // here therefore come after it and must not go out, though they arrive before the stop is
    // seen.
    link.port().on_read = [&](int read) {
      if (read != 0) return;
      link.send(cmd::SetLevel{Level::AfGain, 99});
      link.key();
      link.stop();
    };
    link.run();
    const auto written = link.written();
    EXPECT_EQ(without_transmit_frames(written), frames_of({cmd::SetLevel{Level::AfGain, 11}}));
    EXPECT_EQ(std::count(written.begin(), written.end(), key), 0);
    EXPECT_GE(std::count(written.begin(), written.end(), unkey), 1);
  }
}

TEST(LinkWorkerIntake, AnUnkeyIsTheNextFrameWhateverIsQueued) {
  ScriptedLink link;
  link.send(cmd::SetFrequency{7'000'000});
  link.send(cmd::SetLevel{Level::AfGain, 1});
  link.send(cmd::SetLevel{Level::RfGain, 2});
  link.send(cmd::SetLevel{Level::MicGain, 3});
  bool first = true;
  link.port().on_write = [&](const Bytes&) {
    if (!first) return;
    // Cleared before anything is sent, so the later writes pass through the hook without sending
    // again.
    first = false;
    // Sent while the first command's pause runs.
    link.unkey();
    // The first frequency is already written, so this one has nothing to merge with. It lines up
    // behind the three levels and is the last frame expected below.
    link.send(cmd::SetFrequency{7'000'100});
  };
  link.port().on_read = [&](int) { link.stop(); };
  link.run();
  const auto written = link.written();
  ASSERT_GE(written.size(), 2u);
  // Index 0 is the first frequency, written before the unkey existed. The unkey then passes three
  // waiting levels and does not wait for their pauses.
  EXPECT_EQ(written[1], command_bytes(cmd::SetPtt{false}));
  EXPECT_EQ(without_transmit_frames(written), frames_of({cmd::SetFrequency{7'000'000}, cmd::SetLevel{Level::AfGain, 1},
                                                         cmd::SetLevel{Level::RfGain, 2}, cmd::SetLevel{Level::MicGain, 3},
                                                         cmd::SetFrequency{7'000'100}}));
}

TEST(LinkWorkerIntake, DuringACommandsPauseRepliesAreReadButNoFrameIsWritten) {
  using Clock = std::chrono::steady_clock;
  ScriptedLink link;
  link.after_command = 30ms;
  link.send(cmd::SetLevel{Level::RfGain, 7});
  std::vector<Clock::time_point> write_times;
  link.port().on_write = [&](const Bytes&) {
    write_times.push_back(Clock::now());
    // The second write is enough to measure the pause, so the stop is set there. The return on the
    // next line keeps the scripted reply to the first write alone.
    if (write_times.size() == 2) link.stop();
    if (write_times.size() != 1) return;
    // The radio takes the command and reports a turn of its dial at once, and the
    // operator acts meanwhile.
    link.port().incoming = {0xFE, 0xFE, 0xE0, 0x94, 0xFB, 0xFD,
                            0xFE, 0xFE, 0x00, 0x94, 0x00, 0x50, 0x34, 0x12, 0x07, 0x00, 0xFD};
    link.send(cmd::SetLevel{Level::AfGain, 1});
  };
  std::size_t written_at_event = 0;
  link.on_event = [&] {
    // Keeps the number of frames written at the first event. Zero can mean "not set yet" because
    // the reply that causes the event is scripted by a write, so at least one frame is there.
    if (written_at_event == 0) written_at_event = link.written().size();
  };
  link.run();
  EXPECT_EQ(written_at_event, 1u) << "the report is read before the next command goes out";
  // The RF gain is read back after the pause too; the stop then ends that wait.
  // The stop's unkey follows.
  ASSERT_EQ(without_transmit_frames(link.written()),
            (std::vector<Bytes>{command_bytes(cmd::SetLevel{Level::RfGain, 7}), poll_bytes(civ::level_poll(Level::RfGain)),
                                command_bytes(cmd::SetLevel{Level::AfGain, 1})}));
  // Index 1 exists because the assertion above has found three frames. A reply arriving early must
  // not shorten the pause the radio is given.
  EXPECT_GE(write_times[1] - write_times[0], 30ms) << "nothing is written in the pause";
}

TEST(LinkWorker, ACommandOrTheLastSenderLeavingWakesAnIdleWorker) {
  auto port = std::make_shared<test_support::ScriptedPort::Shared>();
  // Set on the worker's thread and read on the test's, hence the atomic.
  std::atomic<bool> waiting{false};
  port->on_read = [&](int) { waiting.store(true); };
  auto [command_tx, command_rx] = make_channel<RadioCommand>();
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  LinkTiming no_polls;
  no_polls.after_command = 1ms;
  no_polls.meter_interval = no_polls.status_interval = no_polls.rotation_interval = 1h;
  StopFlag stop = make_stop_flag();
  LinkThread thread({std::make_unique<test_support::ScriptedPort>(port), std::move(command_rx), std::move(event_tx),
                     {}, stop},
                    no_polls);
  // Waits until the worker has reached a read, so that the command below finds it running and not
  // still starting. With the polls an hour away, only the channel can give it something to do.
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return waiting.load(); }));

  command_tx.send(cmd::SetLevel{Level::AfGain, 5});
  EXPECT_TRUE(test_support::poll_until(3s, [&] {
    // The worker may be adding to the list at the same moment. The comparison is with the whole
    // list, so a second write of the level would fail it too.
    std::lock_guard lock(port->mutex);
    return port->written == frames_of({cmd::SetLevel{Level::AfGain, 5}});
  }));

  // As the interface disconnects: the flag, then its end of the channel goes.
  stop->store(true);
  { Sender<RadioCommand> gone = std::move(command_tx); }
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return thread.finished(); }));
}

TEST(LinkWorker, AFailureInsideTheWorkerEndsTheLinkAsALostLine) {
  auto port = std::make_shared<test_support::ScriptedPort::Shared>();
  // Thrown on the worker's thread, where an exception that got out would end the whole program.
  // The worker has to turn it into an event.
  port->on_read = [](int) { throw std::bad_alloc(); };
  auto [command_tx, command_rx] = make_channel<RadioCommand>();
  auto [event_tx, event_rx] = make_channel<RadioEvent>();
  LinkThread thread({std::make_unique<test_support::ScriptedPort>(port), std::move(command_rx), std::move(event_tx),
                     {}, make_stop_flag()});
  const auto event = event_rx.receive_for(3s);
  ASSERT_TRUE(event);
  const auto* lost = std::get_if<evt::LinkLost>(&*event);
  ASSERT_NE(lost, nullptr);
  // The usual text for a lost line, followed by what the exception says of itself. The interface
  // can thus treat both kinds of failure alike.
  EXPECT_EQ(lost->text, "Liaison série perdue : std::bad_alloc");
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return thread.finished(); }));
}

TEST(LinkWorker, EchoedFramesAreCountedAndMakeNoEvents) {
  sim::SimServer::Options options;
  options.echo = true;
  SimLink link(options);
  link.send(cmd::SetLevel{Level::AfGain, 10});
  ASSERT_TRUE(link.wait_for_event<evt::Meter>());
  // Waits for several echoes, so that the events below were gathered while frames really came
  // back.
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.counters()->echoes.load() >= 3; }));
  link.stop();
  for (const RadioEvent& event : link.events()) {
    const auto* level = std::get_if<evt::Level>(&event);
    const auto* af = level && level->level == Level::AfGain ? level : nullptr;
    // af is null for other events and other levels, which pass. The message reads af->value only
    // when the check fails, and then af is not null.
    EXPECT_TRUE(!af || af->value == 10) << "an echo read as a reply would show " << int{af->value};
  }
  EXPECT_EQ(link.counters()->refusals.load(), 0u);
}

TEST(LinkWorker, ALostLineIsReportedOnceAndEndsTheWorker) {
  SimLink link;
  ASSERT_TRUE(link.wait_for_event<evt::Meter>());
  link.radio().unplug();
  const auto lost = link.wait_for_event<evt::LinkLost>();
  ASSERT_TRUE(lost);
  // Finding the text at position 0 means it starts with it. The check below asks for something
  // after it, the cause, whose wording is left open.
  EXPECT_EQ(lost->text.rfind("Liaison série perdue : ", 0), 0u) << lost->text;
  EXPECT_GT(lost->text.size(), std::string("Liaison série perdue : ").size());
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return link.worker_finished(); }));
  // Gives a second report time to show up before the count. The list is taken after the worker has
  // finished.
  std::this_thread::sleep_for(50ms);
  const auto events = link.events();
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const RadioEvent& e) { return std::holds_alternative<evt::LinkLost>(e); }),
            1);
}

}  // namespace
}  // namespace ondalink

namespace ondalink {
namespace {

std::vector<ScopeSweep> sweeps_in(const std::vector<RadioEvent>& events) {
  std::vector<ScopeSweep> sweeps;
  for (const RadioEvent& event : events) {
    if (const auto* sweep = std::get_if<evt::Sweep>(&event)) sweeps.push_back(sweep->sweep);
  }
  return sweeps;
}

TEST(LinkWorkerScope, SweepsArriveWholeWhileCommandsStillGoOutAndStopWithTheOutput) {
  SimLink link;
  link.send(cmd::SetScopeOutput{true});
  const auto first = link.wait_for_event<evt::Sweep>();
  ASSERT_TRUE(first);
  // The edges lie 25 kHz either side of 14.074 MHz: 14'074'000 - 25'000 = 14'049'000 and
  // 14'074'000 + 25'000 = 14'099'000.
  EXPECT_EQ(first->sweep.low_hz, 14'049'000u);
  EXPECT_EQ(first->sweep.high_hz, 14'099'000u);
  EXPECT_EQ(first->sweep.points.size(), kSweepPoints);

  link.send(cmd::SetFrequency{7'100'000});
  link.send(cmd::SetScopeSpan{2'500});
  EXPECT_TRUE(link.wait_for_frame(test_support::command_bytes(cmd::SetFrequency{7'100'000})));
  EXPECT_TRUE(test_support::poll_until(3s, [&] {
    const auto sweeps = sweeps_in(link.events());
    // Looks at the latest sweep, since those before it may show the old frequency or the old span.
    // With 2'500 Hz either side of 7'100'000 the edges are 7'097'500 and 7'102'500.
    return !sweeps.empty() && sweeps.back().low_hz == 7'097'500 && sweeps.back().high_hz == 7'102'500;
  }));

  link.send(cmd::SetScopeOutput{false});
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().scope().streaming(); }));
  std::this_thread::sleep_for(200ms);  // what was on the line is read
  // Counted after a pause, because sweeps already under way may still arrive once the output is
  // off. From here on the number must stand still.
  const std::size_t stopped_at = sweeps_in(link.events()).size();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(sweeps_in(link.events()).size(), stopped_at);
}

}  // namespace
}  // namespace ondalink

namespace ondalink {
namespace {

TEST(LinkWorkerFaults, AFaultyLineLosesFramesButNeitherTheLinkNorTheSweepsWholeness) {
  sim::SimServer::Options options;
  // A sweep is some 600 bytes: at 0.2 % a byte, about a third of them come through whole.
  options.fault_rate = 0.002;
  // A fixed seed for the faults. Which frame each one hits still depends on timing, so the checks
  // below are limits and not exact counts.
  options.fault_seed = 3;
  SimLink link(options);
  link.send(cmd::SetScopeOutput{true});
  link.send(cmd::SetScopeOutput{true});  // in case the first is lost on the way
  std::this_thread::sleep_for(2s);
  // Several copies because a faulty line may lose the command or its answer more than once. Those
  // still waiting in the queue merge into one, so fewer than five may go out.
  for (int i = 0; i < 5; ++i) link.send(cmd::SetFrequency{7'100'000});
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().tuned_hz() == 7'100'000; }))
      << link.radio().fault_summary();
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(link.worker_finished());

  std::size_t sweeps = 0;
  for (const RadioEvent& event : link.events()) {
    if (const auto* sweep = std::get_if<evt::Sweep>(&event)) {
      ++sweeps;
      // A sweep with a damaged part must be dropped whole: one that does arrive has its full
      // number of points, none above the highest value.
      EXPECT_EQ(sweep->sweep.points.size(), kSweepPoints);
      EXPECT_LE(*std::max_element(sweep->sweep.points.begin(), sweep->sweep.points.end()), kSweepMaxValue);
    }
    if (const auto* hz = std::get_if<evt::Frequency>(&event)) {
      // A garbled reading may still decode as a number. These limits catch one that no tuning in
      // this test could explain, such as a changed leading digit.
      EXPECT_GE(hz->hz, 30'000u);
      EXPECT_LE(hz->hz, 74'800'000u);
    }
  }
  EXPECT_GT(sweeps, 5u) << link.radio().fault_summary();
}

}  // namespace
}  // namespace ondalink

namespace ondalink {
namespace {

TEST(LinkWorkerUnkey, AnUnkeyLostOnTheWayIsSentAgainWhenNoAnswerComes) {
  SimLink link;
  link.key();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
  const Bytes unkey = command_bytes(cmd::SetPtt{false});
  // Arms the loss before the unkey is sent, otherwise the frame could be through already. The
  // radio must really be transmitting by then, which the wait above makes sure of.
  link.radio().lose_next(unkey);
  const auto sent = std::chrono::steady_clock::now();
  link.unkey();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().ptt(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, 500ms);
  // Waits out the time in which a radio still transmitting would be unkeyed again, so that a
  // needless third unkey would be in the count below.
  std::this_thread::sleep_for(kUnkeyWatch);
  EXPECT_EQ(count_of(link.frames(), unkey), 2u);
  // Two counters for two reasons: commands_repeated for a command without its answer,
  // unkeys_repeated for a radio found transmitting after an unkey it had answered. Here only the
  // first applies.
  EXPECT_EQ(link.counters()->commands_repeated.load(), 1u);
  EXPECT_EQ(link.counters()->unkeys_repeated.load(), 0u) << "the stale transmit reading did not count";
}

TEST(LinkWorkerUnkey, ARadioStillTransmittingJustAfterAnAnsweredUnkeyIsUnkeyedAgain) {
  SimLink link;
  link.key();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
  const Bytes unkey = command_bytes(cmd::SetPtt{false});
  link.unkey();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().ptt(); }));
  std::this_thread::sleep_for(200ms);  // past the unkey's read-back
  link.radio().set_ptt(true);  // keyed again, as by a stuck contact, within the watch
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().ptt(); }));
  // One unkey for the operator's release and one for the new transmission. The first was answered,
  // so the second is counted as a repeated unkey and not as a repeated command.
  EXPECT_EQ(count_of(link.frames(), unkey), 2u);
  EXPECT_EQ(link.counters()->unkeys_repeated.load(), 1u);
}

TEST(LinkWorkerUnkey, ARadioKeyedLaterByItsOwnPttIsLeftAlone) {
  SimLink link;
  link.key();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
  link.unkey();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().ptt(); }));
  // Beyond the watch a transmission is taken as the operator's own wish. Unkeying it would cut off
  // someone speaking into the radio's microphone.
  std::this_thread::sleep_for(kUnkeyWatch + 200ms);
  link.radio().set_ptt(true);  // the operator's microphone
  std::this_thread::sleep_for(500ms);
  EXPECT_TRUE(link.radio().radio().ptt());
  EXPECT_EQ(count_of(link.frames(), test_support::command_bytes(cmd::SetPtt{false})), 1u);
}

}  // namespace
}  // namespace ondalink

namespace ondalink {
namespace {

TEST(LinkWorkerAnswers, ACommandWithoutAnswerIsWrittenAgainWhenThatIsSafe) {
  struct Case {
    const char* what;
    RadioCommand command;
    std::size_t written;
    // For a lost frame that goes again, written is 2 and repeated 1. The swap has written 1,
    // repeated 0 and unconfirmed 1, since a lost answer cannot be told from a lost command.
    std::uint64_t repeated;
    std::uint64_t unconfirmed;
  };
  const Case cases[] = {
      {"a frequency lost on the way goes again", cmd::SetFrequency{7'123'000}, 2, 1, 0},
      {"a level lost on the way goes again", cmd::SetLevel{Level::AfGain, 77}, 2, 1, 0},
      {"a swap is never repeated: twice would undo it", cmd::SwapVfo{}, 1, 0, 1},
      {"a key still held goes again", cmd::SetPtt{true}, 2, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SimLink link;
    // The radio has to be heard first: a command is not written again to a radio taken as silent,
    // and the repeats expected here would not come.
    ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
    const Bytes frame = command_bytes(c.command);
    link.radio().lose_next(frame);
    // A key is written again only while it is still held, so the shared state must hold one before
    // the command goes.
    if (std::holds_alternative<cmd::SetPtt>(c.command)) link.transmit().key(KeySource::Button);
    link.send(c.command);
    link.send(cmd::SetLevel{Level::RfGain, 12});  // what follows still goes out
    ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetLevel{Level::RfGain, 12})));
    // Leaves time for one repeat too many to appear, so that the exact counts below mean
    // something.
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(count_of(link.frames(), frame), c.written);
    EXPECT_EQ(link.counters()->commands_repeated.load(), c.repeated);
    EXPECT_EQ(link.counters()->commands_unconfirmed.load(), c.unconfirmed);
  }
}

TEST(LinkWorkerAnswers, AKeyLostOnTheWayIsNotWrittenAgainOnceLetGo) {
  SimLink link;
  ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
  const Bytes key = command_bytes(cmd::SetPtt{true});
  link.radio().lose_next(key);
  link.key();
  ASSERT_TRUE(link.wait_for_frame(key));
  link.unkey();  // before the key's answer is given up
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetPtt{false})));
  std::this_thread::sleep_for(300ms);
  // The loss meant the radio never took the key. Written again after the release, it would have
  // started a transmission nobody was asking for.
  EXPECT_EQ(count_of(link.frames(), key), 1u);
  EXPECT_FALSE(link.radio().radio().ptt());
}

// A setting garbled on the way into another value of it, which the radio takes
// and acknowledges, is read back and written again, whether the radio's reading
// comes back or is lost on the way.
TEST(LinkWorkerAnswers, ASettingGarbledIntoAnotherValueIsReadBackAndWrittenAgain) {
  struct Case {
    const char* name;
    RadioCommand asked;
    // A valid command with another value. The radio acknowledges it, so the answer alone cannot
    // reveal the fault and only the read-back does.
    RadioCommand heard;
    civ::Poll read;
    std::function<bool(const sim::SimRadio&)> radio_holds_asked;
  };
  const Case cases[] = {
      {"frequency", cmd::SetFrequency{7'100'000}, cmd::SetFrequency{7'100'200}, civ::Poll::Frequency,
       [](const sim::SimRadio& r) { return r.tuned_hz() == 7'100'000; }},
      {"RF power", cmd::SetLevel{Level::RfPower, 128}, cmd::SetLevel{Level::RfPower, 120}, civ::level_poll(Level::RfPower),
       [](const sim::SimRadio& r) { return r.level(0x0A) == 128; }},
      {"mode", cmd::SetMode{Mode::Am, 2}, cmd::SetMode{Mode::Lsb, 2}, civ::Poll::ModeFilter,
       [](const sim::SimRadio& r) { return r.vfo(r.active_vfo()).mode == Mode::Am; }},
  };
  for (const Case& c : cases) {
    for (const bool reading_lost : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reading_lost ? ", reading lost" : ", reading answered"));
      SimLink link;
      ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
      const Bytes asked = command_bytes(c.asked);
      const Bytes heard = command_bytes(c.heard);
      link.radio().garble_next(asked, heard);
      // Loses the read-back's question as well, so the worker gets no value to compare. The
      // outcome must be the same: the setting is written once more.
      if (reading_lost) link.radio().lose_next(poll_bytes(c.read));
      link.send(c.asked);
      EXPECT_TRUE(test_support::poll_until(3s, [&] { return c.radio_holds_asked(link.radio().radio()); }));
      // The list shows frames as the radio heard them. The first write is there as the garbled
      // value and the second as asked, which makes one of each for two writes.
      EXPECT_EQ(count_of(link.frames(), heard), 1u);
      EXPECT_EQ(count_of(link.frames(), asked), 1u);
      EXPECT_EQ(link.counters()->commands_repeated.load(), 1u);
    }
  }
}

// A reading garbled on its way still reads as a frequency: it is not shown until
// another agrees, while a real turn of the radio's dial is shown all the same.
TEST(LinkWorkerAnswers, AFrequencyReadingIsShownOnlyOnceAnotherAgrees) {
  SimLink link;
  // Searches all the events so far and says whether that frequency was shown at any time, not
  // whether it is the current one.
  const auto tuned = [&](std::uint64_t hz) {
    return test_support::poll_until(3s, [&] {
      for (const RadioEvent& e : link.events()) {
        const auto* f = std::get_if<evt::Frequency>(&e);
        if (f && f->hz == hz) return true;
      }
      return false;
    });
  };
  ASSERT_TRUE(tuned(14'074'000));
  // 14.074 MHz with one bit changed: 14.074 010 MHz.
  link.radio().send_as_is({0xFE, 0xFE, 0xE0, 0x94, 0x03, 0x10, 0x40, 0x07, 0x14, 0x00, 0xFD});
  EXPECT_TRUE(link.wait_for_frame(poll_bytes(civ::Poll::Frequency)));
  // Takes the full three seconds, as the value must not appear. Many regular readings come in that
  // time, and they still say 14.074 MHz, so the garbled one finds no second.
  EXPECT_FALSE(tuned(14'074'010));
  link.radio().tune(7'123'000);  // the operator at the radio, its transceive off
  EXPECT_TRUE(tuned(7'123'000));
}

TEST(LinkWorkerAnswers, AnUnkeyGarbledIntoAKeyIsReadBackAndWrittenAgain) {
  SimLink link;
  ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
  link.key();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
  const Bytes unkey = command_bytes(cmd::SetPtt{false});
  const Bytes key = command_bytes(cmd::SetPtt{true});
  link.radio().garble_next(unkey, key);
  link.unkey();
  // The unkey's first write reached the radio as a key and is listed as one. The single true unkey
  // is therefore the second write.
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return count_of(link.frames(), unkey) == 1; }));
  EXPECT_EQ(count_of(link.frames(), key), 2u) << "the key, then the unkey as the radio heard it";
  EXPECT_FALSE(link.radio().radio().ptt());
  EXPECT_EQ(link.counters()->commands_repeated.load(), 1u) << "written again after the read-back, not after the watch";
  EXPECT_EQ(link.counters()->unkeys_repeated.load(), 0u);
}

TEST(LinkWorkerAnswers, ARefusedCommandIsTriedAFewTimesThenTheLinkGoesOn) {
  SimLink link;
  ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
  const RadioCommand refused = cmd::SetMode{Mode::Usb, 9};  // no filter 9: the radio answers FA
  link.send(refused);
  link.send(cmd::SetFrequency{7'050'000});
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().tuned_hz() == 7'050'000; }));
  // A refusal is an answer, but it may come from a garbled command, so the write is tried again up
  // to the limit. The command then counts as unconfirmed and the frequency behind it goes out.
  EXPECT_EQ(count_of(link.frames(), command_bytes(refused)), static_cast<std::size_t>(kCommandAttempts));
  EXPECT_EQ(link.counters()->commands_unconfirmed.load(), 1u);
}

// Commands queued when the radio is switched off (the opening sequence, a turn of
// the dial) each wait for an answer and go again; the silence is still noticed on
// time, and the commands after it no longer wait for a radio that says nothing.
TEST(LinkWorkerAnswers, ARadioFallingSilentUnderQueuedCommandsIsNoticedAmongThem) {
  SimLink link;
  // Takes the first RadioSilent event, which says the radio is heard. The next one, read further
  // down, is then the start of the silence.
  ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
  link.radio().set_silent(true);
  // Each written four times an answer's wait apart, they outlast the silence
  // several times over. A VFO choice between them keeps the queue from merging them.
  std::vector<RadioCommand> levels;
  // Different values make each write recognisable, so the first level can be counted apart from
  // the last.
  for (std::uint8_t value = 1; value <= 20; ++value) levels.push_back(cmd::SetLevel{Level::AfGain, value});
  for (const RadioCommand& level : levels) {
    link.send(level);
    link.send(cmd::SelectVfo{0});
  }
  const RadioCommand after_them = cmd::SetLevel{Level::RfGain, 12};
  link.send(after_them);
  // A wider limit than elsewhere: the commands sent before the silence is noticed each use up all
  // their attempts.
  ASSERT_TRUE(link.wait_for_frame(command_bytes(after_them), 30s));
  const Bytes last = command_bytes(levels.back());
  const auto silent = link.wait_for_event<evt::RadioSilent>();
  ASSERT_TRUE(silent);
  EXPECT_TRUE(silent->silent);
  EXPECT_EQ(count_of(link.frames(), command_bytes(levels.front())), static_cast<std::size_t>(kCommandAttempts))
      << "not yet silent: written again for want of an answer";
  EXPECT_EQ(count_of(link.frames(), last), 1u) << "written once the silence was noticed, without waiting for it";
}

TEST(LinkWorkerAnswers, AnUnkeyDoesNotWaitForAnotherCommandsMissingAnswer) {
  SimLink link;
  link.key();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
  const Bytes lost = command_bytes(cmd::SetLevel{Level::AfGain, 33});
  link.radio().lose_next(lost);
  link.send(cmd::SetLevel{Level::AfGain, 33});
  // The worker is now waiting for an answer that will not come, which is the moment the unkey has
  // to break into.
  ASSERT_TRUE(link.wait_for_frame(lost));
  link.unkey();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().ptt(); }));
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().level(0x01) == 33; }))
      << "the level still goes again after the unkey";
  const auto frames = link.frames();
  const auto first_level = std::find(frames.begin(), frames.end(), lost);
  const auto unkey = std::find(first_level, frames.end(), command_bytes(cmd::SetPtt{false}));
  const auto level_again = std::find(first_level + 1, frames.end(), lost);
  // A missing unkey would be end() and fail here. The level's second write is known to exist,
  // because the radio has taken the value by now.
  EXPECT_LT(unkey, level_again) << "the unkey did not sit behind the level's wait for an answer";
}

}  // namespace
}  // namespace ondalink

namespace ondalink {
namespace {

using Clock = std::chrono::steady_clock;

// RF in the USB cable while transmitting: the line is lost both ways, shorter
// than the silence threshold and longer than it. The unkey asked meanwhile is
// never given up; the radio is unkeyed soon after it hears again.
TEST(LinkWorkerGuard, AnUnkeyThroughARadioThatHearsNothingGoesThroughWhenItHearsAgain) {
  for (const auto deaf : {1800ms, 3500ms}) {
    SCOPED_TRACE(deaf.count());
    SimLink link;
    link.key();
    ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
    link.radio().set_deaf_for(deaf);
    const auto deaf_from = Clock::now();
    link.unkey();
    // The number of repaints is taken before the report is due. This half and the next sleep
    // together pass kUnkeyReportAfter and still end within the deaf time, as long as
    // kUnkeyReportAfter is shorter than the shorter deaf time, 1800 ms.
    std::this_thread::sleep_for(kUnkeyReportAfter / 2);
    const int repaints_before = link.repaints();
    std::this_thread::sleep_for(deaf / 2);
    EXPECT_TRUE(link.radio().radio().ptt()) << "the radio heard nothing yet";
    EXPECT_TRUE(link.transmit().view().unconfirmed) << "the window says the transmitter may be on";
    EXPECT_GT(link.repaints(), repaints_before) << "and is woken to say it, though the radio says nothing";
    ASSERT_TRUE(test_support::poll_until(deaf + 3s, [&] { return !link.radio().radio().ptt(); }));
    // The unkey must be repeated often enough to land within 300 ms of the line's return. Spacing
    // the repeats further and further apart would miss this.
    EXPECT_LT(Clock::now() - deaf_from, deaf + 300ms) << "unkeyed soon after the radio heard again";
    // Waited for separately, since the radio stops first and its confirmation reaches the shared
    // state a little later.
    EXPECT_TRUE(test_support::poll_until(2s, [&] { return !link.transmit().view().unconfirmed; }));
    EXPECT_FALSE(link.transmit().view().transmitting);
  }
}

TEST(LinkWorkerGuard, ATunerFrameGarbledIntoAKeyIsCutAtOnceAndReported) {
  SimLink link;
  ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
  const Bytes tuner_on = command_bytes(cmd::SetTuner{true});
  link.radio().garble_next(tuner_on, command_bytes(cmd::SetPtt{true}));
  link.send(cmd::SetTuner{true});
  ASSERT_TRUE(link.wait_for_frame(tuner_on));
  const auto stopped = link.wait_for_event<evt::TransmitStopped>();
  ASSERT_TRUE(stopped);
  // No key was asked for, so a radio found transmitting can only be a fault. It is unkeyed without
  // the operator, who is told why.
  EXPECT_EQ(stopped->why, evt::TransmitStopped::Why::Unexpected);
  EXPECT_TRUE(test_support::poll_until(1s, [&] { return !link.radio().radio().ptt(); }));
  // The tuner frame was read back and written again as it was meant.
  EXPECT_TRUE(test_support::poll_until(1s, [&] { return link.radio().radio().tuner(); }));
}

// Nothing here reads the link's events: the interface thread may be frozen.
TEST(LinkWorkerGuard, TheTimeOutUnkeysOnTheLinkThreadWhateverTheInterfaceDoes) {
  SimLink link;
  link.transmit().set_timeout_s(1);
  const auto keyed_at = Clock::now();
  link.key();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.radio().radio().ptt(); }));
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return !link.radio().radio().ptt(); }));
  const auto held = Clock::now() - keyed_at;
  // keyed_at is taken before the key is sent, so held also covers its way to the radio. For a
  // limit of 1 s, 950 ms leaves a little tolerance below and 1500 ms leaves room above for the
  // unkey's own way.
  EXPECT_GE(held, 950ms);
  EXPECT_LT(held, 1500ms);
  EXPECT_FALSE(link.transmit().keyed()) << "the key is released, so a toggle keys again rather than unkeys";
  const auto stopped = link.wait_for_event<evt::TransmitStopped>();
  ASSERT_TRUE(stopped);
  EXPECT_EQ(*stopped, (evt::TransmitStopped{evt::TransmitStopped::Why::Timeout, 1}));
}

// The radio's keyer transmits by itself, PTT or not: its text goes out only under a
// key, and whatever unkeys the transmitter (the window, a client, the time-out) empties
// the keyer right after.
TEST(LinkWorkerGuard, TheKeyersTextGoesOutOnlyUnderAKeyAndEveryUnkeyEmptiesTheKeyer) {
  SimLink link;
  link.radio().change_mode(Mode::Cw, 2);
  const Bytes stop_keyer = command_bytes(cmd::StopMorse{});
  const auto texts_written = [&] {
    std::size_t count = 0;
    // Both a text and the keyer's stop use 0x17, so the stop frame is excluded by comparison. The
    // bool adds 0 or 1.
    for (const Bytes& frame : link.frames()) count += frame.size() > 5 && frame[4] == 0x17 && frame != stop_keyer;
    return count;
  };

  link.send(cmd::morse_frame_command("CQ"));
  link.send(cmd::SetFrequency{7'030'000});
  // The frequency stands behind the text in the queue. Once it is on the line the text has had its
  // turn, and a count of zero means it was dropped, not delayed.
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetFrequency{7'030'000})));
  EXPECT_EQ(texts_written(), 0u) << "no key in effect";

  link.key();
  link.send(cmd::morse_frame_command("PARIS PARIS PARIS PARIS"));  // 12 s at 20 WPM
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::morse_frame_command("PARIS PARIS PARIS PARIS"))));
  link.unkey();
  ASSERT_TRUE(link.wait_for_frame(stop_keyer));
  const auto frames = link.frames();
  const auto unkey_at = std::find(frames.begin(), frames.end(), command_bytes(cmd::SetPtt{false}));
  // Emptying the keyer first would leave the transmitter on for the length of another frame.
  EXPECT_LT(unkey_at, std::find(frames.begin(), frames.end(), stop_keyer)) << "the unkey first";
  // The radio says it receives: its keyer stopped with the unkey, 11 s early.
  EXPECT_TRUE(test_support::poll_until(3s, [&] {
    const auto latest = link.wait_for_event<evt::Transmitting>(100ms);
    return latest && !latest->on;
  }));

  // The time-out, on the link's own thread.
  link.transmit().set_timeout_s(1);
  link.key();
  link.send(cmd::morse_frame_command("PARIS PARIS PARIS PARIS"));
  // This text is the same frame as the one before, so waiting for the frame could be met by the
  // earlier write. The count tells them apart: 2 means both keyed texts, without the "CQ".
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return texts_written() == 2; }));
  ASSERT_TRUE(link.wait_for_event<evt::TransmitStopped>());
  // One stop for the operator's unkey and one for the time-out, which no SetPtt command from the
  // test has asked for.
  EXPECT_TRUE(test_support::poll_until(3s, [&] { return count_of(link.frames(), stop_keyer) == 2; }));
  EXPECT_FALSE(link.transmit().keyed());
}

TEST(LinkWorkerGuard, StoppingRightAfterAKeyLeavesTheRadioInReceive) {
  SimLink link;
  ASSERT_TRUE(link.wait_for_event<evt::RadioSilent>());
  link.key();
  ASSERT_TRUE(link.wait_for_frame(command_bytes(cmd::SetPtt{true})));
  // The window goes without a word about the transmitter: no unkey of its own.
  link.send(cmd::Disconnect{});
  link.stop();
  ASSERT_TRUE(test_support::poll_until(3s, [&] { return link.worker_finished(); }));
  // The worker has finished, so nothing could unkey the radio any more. The unkey must have been
  // written before it ended.
  EXPECT_FALSE(link.radio().radio().ptt());
}

}  // namespace
}  // namespace ondalink
