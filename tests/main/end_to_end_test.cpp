// The real program under a private Xvfb server, worked with the pointer against
// the virtual radio: what reaches the radio, and what the status bar shows.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <span>
#include <ostream>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/version.hpp"
#include "comm/civ_codec.hpp"
#include "database/database.hpp"
#include "database/memory_store.hpp"
#include "database/settings_store.hpp"
#include "sim_server.hpp"
#include "support/child_process.hpp"
#include "support/polling.hpp"
#include "support/program_window.hpp"
#include "support/scratch_test.hpp"
#include "support/x11_connection.hpp"
#include "support/x11_input.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using namespace test_support;
using Bytes = civ::Bytes;

constexpr std::string_view kTitle = kWindowTitle;
// Generous because a sanitizer build with software OpenGL is slow; every wait
// ends as soon as its condition holds.
constexpr std::chrono::milliseconds kDeadline = 20s;

// Where things are in the 1120 x 800 window.
constexpr Rect kStatusBar{0, 0, 1120, 36};
constexpr Point kConnectButton{1120 - 60, 18};  // " Connecter le Transceiver ", " Déconnecter " once connected
constexpr Point kOverVfoCard{185, 290};
constexpr Rect kFrequencyDigits{55, 150, 140, 50};  // "14.074." of the VFO card's frequency
constexpr Point kComButton{65, 18};    // "Configuration COM"
constexpr Point kGainsButton{313, 18};  // "Réglages Gains"
constexpr Point kScopeButton{626, 18};  // "Spectre"
constexpr Point kBackupsButton{429, 18};      // "Import/Export CSV"
constexpr Point kImportMemoriesButton{167, 237};  // the memories section's "Importer"
// Tool windows open at (60, 60).
constexpr Point kManualPortField{260, 120};
constexpr Point kRfPowerBarRight{360, 316};
constexpr Point kRfPowerBarLeft{150, 316};
constexpr std::uint8_t kRfPowerLevel = 0x0A;
constexpr Point kTransmitButton{146, 494};  // "RX ACTIF", "TX ACTIF" while keyed
constexpr Rect kTransmitRow{10, 478, 350, 32};
constexpr Rgb kKeyedButton{200, 40, 40};

constexpr Rgb kOnlineText{0, 255, 0};
constexpr Rgb kOnlineLamp{0, 230, 118};
constexpr Rgb kOfflineLamp{229, 57, 53};

const Bytes kSelectVfoA = {0xFE, 0xFE, 0x94, 0xE0, 0x07, 0x00, 0xFD};
const Bytes kPttOff = {0xFE, 0xFE, 0x94, 0xE0, 0x1C, 0x00, 0x00, 0xFD};
const Bytes kPttOn = {0xFE, 0xFE, 0x94, 0xE0, 0x1C, 0x00, 0x01, 0xFD};
const Bytes kSetFrequency14074010 = {0xFE, 0xFE, 0x94, 0xE0, 0x05, 0x10, 0x40, 0x07, 0x14, 0x00, 0xFD};
// VFO, frequency, mode, data and split; every level and switch; preamp,
// attenuator, AGC, tuner and the unkey.
constexpr std::size_t kOpeningLength = 5 + kLevelCount + kSwitchCount + 5;
// The scope window opens at (60, 60), 860 x 560: its spectrum, and the newest rows of its waterfall.
constexpr Rect kScopeTrace{100, 200, 600, 130};
constexpr Rect kScopeWaterfall{100, 372, 600, 40};
constexpr int kScopeLeft = 68;
constexpr int kScopeWidth = 844;
const Bytes kScopeOn = {0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x10, 0x01, 0xFD};
const Bytes kScopeOutputOn = {0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x11, 0x01, 0xFD};
const Bytes kScopeOutputOff = {0xFE, 0xFE, 0x94, 0xE0, 0x27, 0x11, 0x00, 0xFD};

std::string hex(const Bytes& frame) {
  std::string text;
  char byte[4];
  for (const std::uint8_t b : frame) {
    std::snprintf(byte, sizeof byte, "%02X ", b);
    text += byte;
  }
  if (!text.empty()) text.pop_back();
  return text;
}

std::string hex_lines(const std::vector<Bytes>& frames) {
  std::string text;
  for (const Bytes& frame : frames) text += "  " + hex(frame) + "\n";
  return text.empty() ? "  (none)\n" : text;
}

bool is_poll_frame(const Bytes& frame) {
  for (std::size_t i = 0; i < civ::kPollCount; ++i) {
    const auto poll = civ::poll_frame(static_cast<civ::Poll>(i));
    if (std::equal(frame.begin(), frame.end(), poll.begin(), poll.end())) return true;
  }
  return false;
}

// What the radio was told to do, oldest first: every frame but the read requests.
std::vector<Bytes> commands_received(const sim::SimServer& radio) {
  std::vector<Bytes> commands;
  for (const auto& received : radio.received()) {
    if (!is_poll_frame(received.frame)) commands.push_back(received.frame);
  }
  return commands;
}

// The first kOpeningLength commands, once they have all arrived.
std::optional<std::vector<Bytes>> wait_for_opening_sequence(const sim::SimServer& radio) {
  return poll_until(kDeadline, [&]() -> std::optional<std::vector<Bytes>> {
    std::vector<Bytes> commands = commands_received(radio);
    if (commands.size() < kOpeningLength) return std::nullopt;
    commands.resize(kOpeningLength);
    return commands;
  });
}

bool wait_for_command(const sim::SimServer& radio, const Bytes& frame) {
  return poll_until(kDeadline, [&] {
    const std::vector<Bytes> commands = commands_received(radio);
    return std::find(commands.begin(), commands.end(), frame) != commands.end();
  });
}

// The status bar's link lamp and text.
enum class LinkLook { Online, Offline, Neither };

std::ostream& operator<<(std::ostream& out, LinkLook look) {
  switch (look) {
    case LinkLook::Online:
      return out << "online (green text and lamp, no red lamp)";
    case LinkLook::Offline:
      return out << "offline (red lamp, no green text or lamp)";
    case LinkLook::Neither:
      return out << "neither online nor offline";
  }
  return out;
}

LinkLook link_look(X11Input& input, XWindowId window) {
  const auto bar = input.capture(window, kStatusBar);
  if (!bar) return LinkLook::Neither;
  const bool online_text = bar->contains(kOnlineText);
  const bool online_lamp = bar->contains(kOnlineLamp);
  const bool offline_lamp = bar->contains(kOfflineLamp);
  if (online_text && online_lamp && !offline_lamp) return LinkLook::Online;
  if (offline_lamp && !online_text && !online_lamp) return LinkLook::Offline;
  return LinkLook::Neither;
}

std::unique_ptr<sim::SimServer> start_radio() {
  std::string error;
  auto radio = sim::SimServer::start({}, error);
  EXPECT_TRUE(radio) << "no pseudo-terminal for the virtual radio: " << error;
  return radio;
}

// Points the link at another device in one step, so it never dangles.
void point_link_at(const std::filesystem::path& link, const std::string& device) {
  const std::filesystem::path next = link.string() + ".next";
  std::filesystem::create_symlink(device, next);
  std::filesystem::rename(next, link);
}

class ProgramWithVirtualRadio : public test_support::ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (HasFatalFailure()) return;
    first_radio_ = start_radio();
    ASSERT_TRUE(first_radio_);
    // The program knows the radio by a name that outlives any one device, as
    // /dev/serial/by-id/... does for a real one.
    radio_link_ = scratch_->path() / "radio";
    ASSERT_NO_THROW(point_link_at(radio_link_, first_radio_->device_path()));
    const std::filesystem::path work = scratch_->subdirectory("work");
    const std::filesystem::path database = work / db::kDatabaseFileName;
    db::init_database(database);
    const auto stored = db::write_settings(database, {{"port_name", radio_link_.string()}});
    ASSERT_TRUE(stored) << stored.error().message;

    auto program = ProgramWindow::start(*scratch_, {ONDALINK_EXECUTABLE}, kTitle, kDeadline);
    if (!program && program.error().program_missing) {
      GTEST_SKIP() << "Xvfb is not installed (scripts/setup.sh test installs it)";
    }
    ASSERT_TRUE(program) << program.error().message;
    program_.emplace(std::move(*program));
    auto input = X11Input::open(program_->display_name());
    ASSERT_TRUE(input) << input.error().message;
    input_.emplace(std::move(*input));
  }

  std::string standard_error() const { return standard_error_of(*scratch_); }
  XWindowId window() const { return program_->window(); }

  bool click(Point at, PointerButton button) { return input_->click_in_window(window(), at, button); }

  // The wanted look, or the last one seen when the deadline passed.
  LinkLook wait_for_look(LinkLook wanted) {
    LinkLook look = LinkLook::Neither;
    poll_until(kDeadline, [&] {
      look = link_look(*input_, window());
      return look == wanted;
    });
    return look;
  }

  // The radio got the whole opening sequence and nothing else but read requests:
  // the state in order, and one unkey, which the link may send ahead of the rest.
  // Returns the sequence without the unkey, for further checks.
  std::vector<Bytes> expect_opening_sequence(const sim::SimServer& radio) {
    auto opening = wait_for_opening_sequence(radio);
    if (!opening) {
      ADD_FAILURE() << "no complete opening sequence within " << kDeadline.count()
                    << " ms; the radio received these commands:\n"
                    << hex_lines(commands_received(radio)) << "the program's standard error:\n"
                    << standard_error();
      return {};
    }
    EXPECT_EQ(std::count(opening->begin(), opening->end(), kPttOff), 1) << hex_lines(*opening);
    std::erase(*opening, kPttOff);
    EXPECT_EQ(opening->size(), kOpeningLength - 1) << hex_lines(*opening);
    if (!opening->empty()) {
      EXPECT_EQ(opening->front(), kSelectVfoA) << hex_lines(*opening);
    }
    return *opening;
  }

  // Declared in start order: the radios outlive the program.
  std::filesystem::path radio_link_;
  std::unique_ptr<sim::SimServer> first_radio_;
  std::unique_ptr<sim::SimServer> second_radio_;
  std::optional<ProgramWindow> program_;
  std::optional<X11Input> input_;
};

TEST_F(ProgramWithVirtualRadio, ConnectsTunesLosesTheRadioAndReconnectsByItself) {
  // Also shows that the window has drawn, so the button is there to click.
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline);

  // Keying while offline does nothing, and arms nothing for the connection.
  ASSERT_TRUE(click(kTransmitButton, PointerButton::Left));
  std::this_thread::sleep_for(300ms);
  const auto row = input_->capture(window(), kTransmitRow);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->contains(kKeyedButton)) << "\"TX ACTIF\" shown while offline";

  ASSERT_TRUE(click(kConnectButton, PointerButton::Left));
  {
    SCOPED_TRACE("first connection");
    expect_opening_sequence(*first_radio_);
    ASSERT_EQ(wait_for_look(LinkLook::Online), LinkLook::Online) << standard_error();
    std::this_thread::sleep_for(300ms);
    const auto commands = commands_received(*first_radio_);
    EXPECT_EQ(std::count(commands.begin(), commands.end(), kPttOn), 0) << hex_lines(commands);
    EXPECT_FALSE(first_radio_->radio().ptt());
  }

  ASSERT_TRUE(click(kOverVfoCard, PointerButton::WheelUp));
  EXPECT_TRUE(wait_for_command(*first_radio_, kSetFrequency14074010))
      << "the radio received these commands:\n"
      << hex_lines(commands_received(*first_radio_));

  // The cable is pulled: the lamp goes red, and the program looks for the radio
  // every 2 s by itself. It comes back behind the same port name, as a re-plugged
  // adapter does, and the program connects without a click.
  first_radio_->unplug();
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline) << standard_error();

  second_radio_ = start_radio();
  ASSERT_TRUE(second_radio_);
  ASSERT_NO_THROW(point_link_at(radio_link_, second_radio_->device_path()));
  {
    SCOPED_TRACE("reconnection to the radio plugged in again");
    const std::vector<Bytes> opening = expect_opening_sequence(*second_radio_);
    // A fresh radio is brought to where the operator had tuned.
    ASSERT_GE(opening.size(), 2u);
    EXPECT_EQ(opening[1], kSetFrequency14074010) << hex_lines(opening);
    EXPECT_EQ(wait_for_look(LinkLook::Online), LinkLook::Online) << standard_error();
  }

  ASSERT_EQ(program_->x11().request_close(window()), CloseRequest::Sent);
  EXPECT_EQ(program_->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error();
}

// Iconified, the window draws nothing, yet the program keeps up with the radio: a turn
// of the radio's own dial is taken in (and saved) meanwhile, and shows once it is back.
TEST_F(ProgramWithVirtualRadio, IconifiedItDrawsNothingYetFollowsTheRadioAndShowsItOnceBack) {
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline);
  ASSERT_TRUE(click(kConnectButton, PointerButton::Left));
  expect_opening_sequence(*first_radio_);
  ASSERT_EQ(wait_for_look(LinkLook::Online), LinkLook::Online) << standard_error();
  const auto shown = input_->capture(window(), kFrequencyDigits);
  ASSERT_TRUE(shown);

  ASSERT_TRUE(program_->x11().set_iconified(window(), true));
  std::this_thread::sleep_for(1s);  // the frame that sees the window go is drawn by then
  first_radio_->tune(7'100'000);
  const std::filesystem::path database = scratch_->path() / "work" / db::kDatabaseFileName;
  EXPECT_TRUE(poll_until(kDeadline, [&] { return db::read_settings(database)["frequency"] == "7100000"; }))
      << "the radio's change was not taken in while iconified";
  const auto while_iconified = input_->capture(window(), kFrequencyDigits);
  ASSERT_TRUE(while_iconified);
  EXPECT_TRUE(*while_iconified == *shown) << "a frame was drawn while iconified";

  ASSERT_TRUE(program_->x11().set_iconified(window(), false));
  EXPECT_TRUE(poll_until(kDeadline, [&] {
    const auto now_shown = input_->capture(window(), kFrequencyDigits);
    return now_shown && !(*now_shown == *shown);
  })) << "the window came back showing the frequency of before";

  ASSERT_EQ(program_->x11().request_close(window()), CloseRequest::Sent);
  EXPECT_EQ(program_->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error();
}

TEST_F(ProgramWithVirtualRadio, ThePortIsTypedInTheSettingsWindowAndTheFadersReachTheRadio) {
  // The stored port leads nowhere: only the typed one reaches the radio.
  ASSERT_NO_THROW(point_link_at(radio_link_, (scratch_->path() / "no-such-device").string()));
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline);

  ASSERT_TRUE(click(kComButton, PointerButton::Left));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(click(kManualPortField, PointerButton::Left));
  std::this_thread::sleep_for(200ms);
  ASSERT_TRUE(input_->control_key('a'));
  ASSERT_TRUE(input_->type_text(first_radio_->device_path()));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(click(kConnectButton, PointerButton::Left));
  expect_opening_sequence(*first_radio_);
  ASSERT_EQ(wait_for_look(LinkLook::Online), LinkLook::Online) << standard_error();

  ASSERT_TRUE(click(kGainsButton, PointerButton::Left));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(input_->drag_in_window(window(), kRfPowerBarRight, kRfPowerBarLeft));
  const bool lowered = poll_until(kDeadline, [&] { return first_radio_->radio().level(kRfPowerLevel) < 100; });
  EXPECT_TRUE(lowered) << "the radio's power level is " << int{first_radio_->radio().level(kRfPowerLevel)}
                       << "; it received these commands:\n"
                       << hex_lines(commands_received(*first_radio_));

  ASSERT_EQ(program_->x11().request_close(window()), CloseRequest::Sent);
  EXPECT_EQ(program_->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error();
}

// A settings backup under the memories' default name, imported as an operator
// would: the program refuses it, and not one memory goes.
TEST_F(ProgramWithVirtualRadio, AWrongFileImportedAsTheMemoriesIsRefusedAndEveryMemoryStays) {
  const std::filesystem::path work = scratch_->path() / "work";
  const std::filesystem::path database = work / db::kDatabaseFileName;
  const std::vector<MemoryEntry> before = db::load_memories(database);
  ASSERT_FALSE(before.empty());
  {
    std::ofstream wrong(work / "memories_backup.csv");
    wrong << "key;value\nport_name;/dev/ttyUSB0\nbaud_rate;9600\n";
  }
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline);
  ASSERT_TRUE(click(kBackupsButton, PointerButton::Left));
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(click(kImportMemoriesButton, PointerButton::Left));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(db::load_memories(database), before);

  // The same click with a memories backup: the click did reach the button.
  {
    std::ofstream right(work / "memories_backup.csv");
    right << "category;name;frequency;mode;is_data;filter;preamp\nPerso;Essai;7100000;LSB;0;1;0\n";
  }
  ASSERT_TRUE(click(kImportMemoriesButton, PointerButton::Left));
  const bool imported = poll_until(kDeadline, [&] { return db::load_memories(database).size() == 1; });
  EXPECT_TRUE(imported) << standard_error();

  ASSERT_EQ(program_->x11().request_close(window()), CloseRequest::Sent);
  EXPECT_EQ(program_->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error();
}

// The frequencies the radio was told to tune to, in order.
std::vector<std::uint64_t> frequencies_set(const sim::SimServer& radio) {
  std::vector<std::uint64_t> hz;
  for (const Bytes& frame : commands_received(radio)) {
    if (frame.size() == 11 && frame[4] == 0x05) hz.push_back(civ::decode_frequency(std::span(frame).subspan<5, 5>()));
  }
  return hz;
}

TEST_F(ProgramWithVirtualRadio, TwoClicksOnTheTransmitButtonWithinAFrameKeyAndUnkey) {
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline);
  ASSERT_TRUE(click(kConnectButton, PointerButton::Left));
  expect_opening_sequence(*first_radio_);
  ASSERT_EQ(wait_for_look(LinkLook::Online), LinkLook::Online) << standard_error();

  // Back to back, as a busy window sees a quick double click: both before its next frame.
  ASSERT_TRUE(click(kTransmitButton, PointerButton::Left));
  ASSERT_TRUE(click(kTransmitButton, PointerButton::Left));
  // The key may go out and be unkeyed, or be cancelled in the link's queue by the
  // unkey behind it; either way an unkey follows the opening sequence's.
  const bool unkeyed = poll_until(kDeadline, [&] {
    const auto commands = commands_received(*first_radio_);
    return std::count(commands.begin(), commands.end(), kPttOff) >= 2 && !first_radio_->radio().ptt();
  });
  EXPECT_TRUE(unkeyed) << "the second click must unkey; the radio received:\n"
                       << hex_lines(commands_received(*first_radio_));
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(first_radio_->radio().ptt());
  const auto row = input_->capture(window(), kTransmitRow);
  ASSERT_TRUE(row);
  EXPECT_FALSE(row->contains(kKeyedButton)) << "\"TX ACTIF\" still shown";
}

TEST_F(ProgramWithVirtualRadio, TheScopeStreamsWhileOpenAndAClickOnAPeakTunes) {
  ASSERT_EQ(wait_for_look(LinkLook::Offline), LinkLook::Offline);
  ASSERT_TRUE(click(kConnectButton, PointerButton::Left));
  expect_opening_sequence(*first_radio_);
  ASSERT_EQ(wait_for_look(LinkLook::Online), LinkLook::Online) << standard_error();

  ASSERT_TRUE(click(kScopeButton, PointerButton::Left));
  EXPECT_TRUE(wait_for_command(*first_radio_, kScopeOn));
  EXPECT_TRUE(wait_for_command(*first_radio_, kScopeOutputOn)) << hex_lines(commands_received(*first_radio_));

  // The trace and the waterfall are painted, and the waterfall keeps moving.
  const bool painted = poll_until(kDeadline, [&] {
    const auto trace = input_->capture(window(), kScopeTrace);
    const auto waterfall = input_->capture(window(), kScopeWaterfall);
    return trace && waterfall && trace->distinct_colours() > 20 && waterfall->distinct_colours() > 5;
  });
  EXPECT_TRUE(painted) << standard_error();
  const auto before = input_->capture(window(), kScopeWaterfall);
  const bool moved = poll_until(kDeadline, [&] { return input_->capture(window(), kScopeWaterfall) != before; });
  EXPECT_TRUE(moved) << "the waterfall stands still";

  // The virtual radio shows a signal at 14.080 MHz, 31 kHz above the low edge of
  // its ±25 kHz span around 14.074 MHz: a click there tunes to it.
  const int x = kScopeLeft + static_cast<int>(kScopeWidth * 31.0 / 50.0);
  ASSERT_TRUE(click(Point{x, kScopeTrace.y + kScopeTrace.height / 2}, PointerButton::Left));
  const bool tuned = poll_until(kDeadline, [&] {
    const auto hz = frequencies_set(*first_radio_);
    return !hz.empty() && hz.back() > 14'079'900 && hz.back() < 14'080'100;
  });
  EXPECT_TRUE(tuned) << hex_lines(commands_received(*first_radio_));

  // Closed again, the scope stops the radio's stream. (A second click within
  // a frame of the first, at another place, is more than a hand can do.)
  std::this_thread::sleep_for(300ms);
  ASSERT_TRUE(click(kScopeButton, PointerButton::Left));
  EXPECT_TRUE(wait_for_command(*first_radio_, kScopeOutputOff));
  EXPECT_TRUE(poll_until(kDeadline, [&] { return !first_radio_->radio().scope().streaming(); }));

  ASSERT_EQ(program_->x11().request_close(window()), CloseRequest::Sent);
  EXPECT_EQ(program_->process().wait_or_kill(kDeadline), ProcessEnd::exited(0)) << standard_error();
}

}  // namespace
}  // namespace ondalink
