/*
 * Follows the scope from the window's opening to the labels over its picture. end_frame() compares
 * the window's state with what the radio was last asked for and sends the difference, while
 * begin_frame() takes in the sweeps; the tests call them in that order by hand. Station labels
 * come from the schedule in the database, filtered by the sweep's span and the manual clock's UTC
 * time. The last tests change that schedule by import, undo and download.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "app_fixture.hpp"
#include "database/eibi_import.hpp"
#include "database/eibi_season.hpp"
#include "database/eibi_server.hpp"
#include "support/http_test_server.hpp"
#include "support/polling.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using test_support::AppWithLink;

// A flat sweep: 14'074'000 with the default half span covers 14'049'000 to 14'099'000 Hz. The
// centre must not be below the half span, since the subtraction is unsigned and would wrap.
ScopeSweep sweep_around(std::uint64_t centre_hz, std::uint32_t half_span_hz = 25'000) {
  ScopeSweep sweep;
  sweep.low_hz = centre_hz - half_span_hz;
  sweep.high_hz = centre_hz + half_span_hz;
  sweep.points.assign(kSweepPoints, 20);
  return sweep;
}

// For checks where other commands may be sent as well; the tests that care about order compare the
// whole list.
bool holds(const std::vector<RadioCommand>& sent, const RadioCommand& command) {
  return std::find(sent.begin(), sent.end(), command) != sent.end();
}

TEST(AppScope, TheWindowTurnsTheRadiosSweepsOnAndOff) {
  AppWithLink link;
  App& app = link.app();
  app.end_frame();
  EXPECT_TRUE(link.sent().empty()) << "nothing streams while the window is closed";

  app.show_window(ToolWindow::Scope);
  app.end_frame();
  // The comparison covers the order and the absence of anything else: output on first, then the
  // settings read.
  EXPECT_EQ(link.sent(), (std::vector<RadioCommand>{cmd::SetScopeOutput{true}, cmd::ReadScopeSettings{}}));
  app.end_frame();
  EXPECT_TRUE(link.sent().empty()) << "asked once";

  link.clock().advance(2s);  // past the hold-off of the last change made here
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});
  link.radio_sends(evt::ScopeRef{-6});
  app.begin_frame();
  EXPECT_EQ(app.scope().spectrum().total(), 1u);
  EXPECT_TRUE(app.scope_live());
  EXPECT_EQ(app.scope().ref_half_db(), -6);

  app.show_window(ToolWindow::Scope, false);  // the window's close button
  app.end_frame();
  EXPECT_EQ(link.sent(), (std::vector<RadioCommand>{cmd::SetScopeOutput{false}}));
  EXPECT_TRUE(app.scope().spectrum().empty());
  // A sweep can arrive after the window has closed; it must not fill the spectrum that closing has
  // just emptied.
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});  // already on the line
  app.begin_frame();
  EXPECT_TRUE(app.scope().spectrum().empty());
}

TEST(AppScope, DisconnectAndExitSwitchTheSweepsOffAfterAnyUnkey) {
  for (const bool exiting : {false, true}) {
    AppWithLink link;
    App& app = link.app();
    app.show_window(ToolWindow::Scope);
    app.end_frame();
    // Discards the commands of the opening, so the exact comparison below sees only the ending.
    link.sent();
    test_support::radio_of(app).ptt_active = true;
    if (exiting) {
      app.on_exit();
    } else {
      app.disconnect();
    }
    // The unkey comes first and Disconnect last, so both switches to rest are queued ahead of the
    // link's end.
    EXPECT_EQ(link.sent(), (std::vector<RadioCommand>{cmd::SetPtt{false}, cmd::SetScopeOutput{false},
                                                      cmd::Disconnect{}}))
        << (exiting ? "exit" : "disconnect");
  }
}

TEST(AppScope, ALostLinkEndsTheLivePictureAndARadioBackStreamsAgain) {
  AppWithLink link;
  App& app = link.app();
  app.show_window(ToolWindow::Scope);
  app.end_frame();
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});
  app.begin_frame();
  ASSERT_TRUE(app.scope_live());

  // Sweeps that stop are not shown as live.
  link.clock().advance(1100ms);
  // The last sweep is 1.1 s old. The picture stops counting as live by age alone, with the link
  // still connected.
  EXPECT_FALSE(app.scope_live());

  // A radio switched off and on again is asked to stream again.
  link.sent();
  // Both events are taken in the same frame, so the request to stream again has to come from the
  // return itself, not from a frame in which the radio was seen silent.
  link.radio_sends(evt::RadioSilent{true});
  link.radio_sends(evt::RadioSilent{false});
  app.begin_frame();
  EXPECT_TRUE(holds(link.sent(), cmd::SetScopeOutput{true}));

  test_support::radio_of(app).auto_reconnect = false;
  link.worker_vanishes();
  app.begin_frame();
  EXPECT_FALSE(app.radio().connected);
  EXPECT_TRUE(app.scope().spectrum().empty());
  EXPECT_FALSE(app.scope_live());
}

// The nearest multiple of the step wins and a half goes up: by 1'000, 14'074'437 gives 14'074'000
// and 14'074'500 gives 14'075'000. In the last case 74'700'000 would round to 75'000'000, so the
// limit of 74'800'000 applies.
TEST(AppScope, AClickTunesToTheNearestStep) {
  struct Case {
    std::uint64_t step;
    std::uint64_t clicked;
    std::uint64_t tuned;
  };
  const Case cases[] = {
      {10, 14'074'437, 14'074'440},
      {1'000, 14'074'437, 14'074'000},
      {1'000, 14'074'500, 14'075'000},
      {100'000, 14'074'437, 14'100'000},
      {1'000'000, 74'700'000, 74'800'000},  // the radio's highest frequency
  };
  for (const Case& c : cases) {
    AppWithLink link;
    App& app = link.app();
    // Differs from every expected result, so a click that changes nothing cannot pass.
    test_support::radio_of(app).frequency = 7'000'000;
    test_support::radio_of(app).vfo_step = c.step;
    app.tune_from_scope(c.clicked);
    EXPECT_EQ(app.radio().frequency, c.tuned) << c.clicked << " by " << c.step;
    EXPECT_TRUE(holds(link.sent(), cmd::SetFrequency{c.tuned}));
  }
}

// The sweep spans 14'049'000 to 14'099'000 Hz, which leaves out the row at 14'040'000 whatever the
// hour. Of the other two, 12:00 falls within 0600-1800, and 20:00 within 1900-0500, a period that
// runs past midnight.
TEST(AppScope, ListsTheBroadcastsOnTheAirWithinTheSpan) {
  AppWithLink link;
  App& app = link.app();
  const std::vector<db::ScheduleRow> rows = {
      {14'040'000, "Hors champ", "0000-2400", "E", "Eu", "", "", ""},
      {14'070'000, "Radio Jour", "0600-1800", "F", "Eu", "", "", ""},
      {14'080'000, "Radio Nuit", "1900-0500", "E", "Am", "", "", ""},
  };
  ASSERT_TRUE(db::replace_schedule(link.app().database(), rows).ok());
  link.clock().set_utc(12 * 3600);  // 12:00 UTC on 1 January 1970
  app.show_window(ToolWindow::Scope);
  app.end_frame();
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});
  app.begin_frame();
  ASSERT_EQ(app.scope().stations().size(), 1u);
  EXPECT_EQ(app.scope().stations()[0].station, "Radio Jour");

  // Night falls: the next sweep after the minute changes tells.
  link.clock().set_utc(20 * 3600);
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});
  app.begin_frame();
  ASSERT_EQ(app.scope().stations().size(), 1u);
  EXPECT_EQ(app.scope().stations()[0].station, "Radio Nuit");
}

// The rows behind the labels were kept until the view moved three spans away: a
// schedule just downloaded or imported did not show.
TEST(AppScope, TheLabelsFollowANewSchedule) {
  AppWithLink link;
  App& app = link.app();
  link.clock().set_utc(12 * 3600);
  app.show_window(ToolWindow::Scope);
  app.end_frame();
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});
  app.begin_frame();
  ASSERT_TRUE(app.scope().stations().empty());

  const auto csv = app.backup_path("eibi.csv");
  std::ofstream(csv) << "frequency;station;time;language;target\n14070000;Radio Jour;0600-1800;F;Eu\n";
  app.type_backup_file(BackupTable::Schedule, csv.string());
  // No sweep is sent between the import and the check, so the import itself has to refresh the
  // labels; the undo below is held to the same.
  app.import_eibi_csv();
  ASSERT_EQ(app.scope().stations().size(), 1u) << app.csv_status();
  EXPECT_EQ(app.scope().stations()[0].station, "Radio Jour");

  app.undo_import(BackupTable::Schedule);
  EXPECT_TRUE(app.scope().stations().empty());
}

TEST(AppScope, TheLabelsFollowADownloadedSchedule) {
  // The served file's path depends on the season, so it is worked out from the system's date
  // rather than written down. The row's 14070 is in kHz and lies within the sweep at 14'070'000
  // Hz; its time 0000-2400 keeps it on the air whatever the manual clock says.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const std::string body =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
      "14070;0000-2400;;F;Radio Jour;F;Eu;;1;;\r\n";
  auto server = test_support::HttpTestServer::start({{db::season_on(today).file_path(), {200, body}}});
  ASSERT_TRUE(server) << server.error().message;
  AppWithLink link([&](AppServices& services) {
    services.schedule_server = *db::EibiServer::parse((*server)->address());
  });
  App& app = link.app();
  app.show_window(ToolWindow::Scope);
  app.end_frame();
  link.radio_sends(evt::Sweep{sweep_around(14'074'000)});
  app.begin_frame();
  ASSERT_TRUE(app.scope().stations().empty());

  app.start_schedule_download();
  // The download runs alongside the frames, and its result is taken in by them, so the loop has to
  // keep the frames going while it waits.
  ASSERT_TRUE(test_support::poll_until(10s, [&] {
    app.begin_frame();
    app.end_frame();
    return !app.schedule_download_running();
  }));
  EXPECT_EQ(app.status_text(), "Succès ! 1 stations enregistrées.");
  ASSERT_EQ(app.scope().stations().size(), 1u);
  EXPECT_EQ(app.scope().stations()[0].station, "Radio Jour");
}

}  // namespace
}  // namespace ondalink
