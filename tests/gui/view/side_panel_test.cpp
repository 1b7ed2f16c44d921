/*
 * Exercises the side panel's tabs, nearby lists and buttons by clicking labelled widgets, then
 * checks labels, painted colours, radio commands, opened addresses and application state. The
 * application is not built with the fixture but by start(), so that a test can first change the
 * services it will receive. Most tests then put memories, stations or a frequency straight into
 * the application and need a frame before the panel reflects them.
 */
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include "database/database.hpp"
#include "database/eibi_season.hpp"
#include "app/app_fixture.hpp"
#include "gui/view/side_panel.hpp"
#include "support/http_test_server.hpp"
#include "support/polling.hpp"
#include "ui_harness.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;
using Commands = std::vector<RadioCommand>;

// Whether a vertex of colour `rgba` lies inside the item's rectangle in the last frame.
bool painted_in(ImU32 rgba, ImRect area) {
  // Compares the full colour, alpha included, so the value passed must be exactly the one drawn.
  // Another shape of the same colour overlapping the area would count too.
  const ImDrawData* data = ImGui::GetDrawData();
  for (int l = 0; l < data->CmdListsCount; ++l) {
    for (const ImDrawVert& v : data->CmdLists[l]->VtxBuffer) {
      if (v.col == rgba && area.Contains(v.pos)) return true;
    }
  }
  return false;
}

// Fixes what these tests do not vary: data mode off, then 1 and 0 for the last two fields.
MemoryEntry memory(std::int32_t id, std::string category, std::string name, std::uint64_t hz, Mode mode = Mode::Usb) {
  return MemoryEntry{id, std::move(category), std::move(name), hz, mode, false, 1, 0};
}

class SidePanel : public ::testing::Test {
 protected:
  // Records addresses instead of opening a browser, and reports success. This has to be in place
  // before start() hands the services over.
  void SetUp() override {
    services.open_url = [this](const std::string& url) {
      opened.push_back(url);
      return true;
    };
  }
  // Moves the services into the application, so it is called once per test and after any change to
  // them. The harness comes second because it refers to the application.
  App& start() {
    app.emplace(std::move(services));
    ui.emplace(*app);
    return *app;
  }
  // Needs the application to exist, so it comes after start().
  void connect_fake_link() { commands.attach(*app); }
  Commands sent() { return commands.sent(); }
  bool shown(const std::string& label) { return ui->widgets().find(label) != nullptr; }

  test_support::AppEnvironment environment;
  AppServices services = environment.services();
  std::vector<std::string> opened;
  // Empty until start(). The harness is declared after the application so that it is destroyed
  // first.
  std::optional<App> app;
  std::optional<test_support::UiHarness> ui;
  test_support::CommandTap commands;
};

TEST_F(SidePanel, AMemoryClickRecallsItWithFourCommands) {
  start();
  connect_fake_link();
  ui->click("MEM.");
  const auto wwv = std::find_if(app->memories().begin(), app->memories().end(),
                                [](const MemoryEntry& m) { return m.name == "WWV Colorado USA (Standard)"; });
  ASSERT_NE(wwv, app->memories().end());
  ui->click("memory " + std::to_string(wwv->id));
  // The comparison covers order as well as content: frequency, mode, data mode, then preamp, and
  // nothing else.
  EXPECT_EQ(sent(), (Commands{cmd::SetFrequency{10'000'000}, cmd::SetMode{Mode::Am, 1}, cmd::SetDataMode{false},
                              cmd::SetPreamp{0}}));
  EXPECT_EQ(app->radio().frequency, 10'000'000u);
  EXPECT_EQ(app->radio().mode_a, Mode::Am);
}

TEST_F(SidePanel, TheBandsLabelCarriesAStarInsideAnyBand) {
  start();
  // Both band edges count as inside: 29'700'000 Hz has the star and one hertz more loses it. The
  // label without a star keeps its trailing space.
  for (const auto& [hz, label] : std::vector<std::pair<std::uint64_t, std::string>>{
           {28'000'000, "BANDES ★"}, {29'700'000, "BANDES ★"}, {29'700'001, "BANDES "}, {3'500'000, "BANDES ★"}}) {
    test_support::radio_of(*app).frequency = hz;
    ui->frame();
    EXPECT_TRUE(shown(label)) << hz;
  }
}

TEST_F(SidePanel, MemoriesNearTheTunedFrequency) {
  start();
  const std::uint64_t f = app->radio().frequency;
  // The distances straddle two limits: 1000 Hz is filled as tuned, 1001 Hz is only listed as near,
  // and 2001 Hz is not near at all.
  test_support::memories_of(*app) = {memory(1, "Club", "à 1000", f + 1000), memory(2, "Club", "à 1001", f - 1001),
                   memory(3, "Club", "à 2001", f + 2001)};
  ui->click("MEM.");
  const ImU32 tuned_fill = IM_COL32(14, 50, 16, 40);
  EXPECT_TRUE(painted_in(tuned_fill, ui->find("memory 1").rect));
  EXPECT_FALSE(painted_in(tuned_fill, ui->find("memory 2").rect));
  EXPECT_TRUE(shown("near memory 1"));
  EXPECT_TRUE(shown("near memory 2"));
  EXPECT_FALSE(shown("near memory 3"));
  EXPECT_TRUE(shown("memory 3")) << "still listed in its tab";
}

TEST_F(SidePanel, CategoriesComeInByteOrderAndLetterCaseCounts) {
  start();
  // Listed in the reverse of the expected order, so keeping the insertion order would fail. In
  // bytes "A" comes before "a", which comes before "b".
  test_support::memories_of(*app) = {memory(1, "b", "un", 5'000'000), memory(2, "a", "deux", 6'000'000), memory(3, "A", "trois", 7'000'000)};
  ui->click("MEM.");
  const float a = ui->find("a").rect.Min.y;
  const float b = ui->find("b").rect.Min.y;
  const float upper = ui->find("A").rect.Min.y;
  EXPECT_LT(upper, a);
  EXPECT_LT(a, b);
}

TEST_F(SidePanel, OnAirStationsAreMarkedAtTheUtcTimeOfTheFrame) {
  start();
  test_support::probable_stations_of(*app) = {EibiEntry{app->radio().frequency, "Radio Nuit", "2200-0200", "F", "Eu", "", "", ""}};
  const ImU32 on_air_fill = IM_COL32(15, 53, 17, 45);

  // The schedule 2200-0200 crosses midnight. 23:30 lies inside it although the start is greater
  // than the end, and 02:01 below is one minute past it.
  environment.clock->set_utc(23 * 3600 + 30 * 60);
  ui->frame();
  EXPECT_TRUE(shown("STATIONS PROBABLES (UTC 23:30)"));
  EXPECT_TRUE(shown("●"));
  EXPECT_TRUE(painted_in(on_air_fill, ui->find("station 0").rect));

  environment.clock->set_utc(2 * 3600 + 60);
  ui->frame();
  EXPECT_TRUE(shown("STATIONS PROBABLES (UTC 02:01)"));
  EXPECT_TRUE(shown("○"));
  EXPECT_FALSE(painted_in(on_air_fill, ui->find("station 0").rect));

  environment.clock->set_utc(9 * 3600 + 5 * 60);
  ui->frame();
  EXPECT_TRUE(shown("STATIONS PROBABLES (UTC 09:05)"));
  // 20'000 whole days plus 23:59:59: the days must drop out, and the seconds are cut off without
  // rounding up to midnight.
  environment.clock->set_utc(86'400 * 20'000 + 23 * 3600 + 59 * 60 + 59);
  ui->frame();
  EXPECT_TRUE(shown("STATIONS PROBABLES (UTC 23:59)"));
}

TEST_F(SidePanel, NothingNearSaysSo) {
  start();
  // Both sources of nearby entries are emptied, so the panel has nothing to list.
  test_support::memories_of(*app).clear();
  test_support::probable_stations_of(*app).clear();
  ui->frame();
  EXPECT_TRUE(shown("Aucune station à ±2 kHz."));
}

TEST_F(SidePanel, TheWebSearchOpensTheEncodedQuery) {
  start();
  test_support::probable_stations_of(*app) = {EibiEntry{5'975'000, "Radio Exemple", "0000-2400", "F", "Eu", "", "", ""}};
  test_support::memories_of(*app) = {memory(9, "Club", "Réseau été", app->radio().frequency)};
  ui->frame();
  ui->click("ℹ##station 0");
  ui->click("ℹ##memory 9");
  // Spaces become plus signs and "é" its two UTF-8 bytes in percent form. Each query uses the
  // entry's own frequency in kilohertz: 5975 for the station, though the radio is on 14074.
  EXPECT_EQ(opened, (std::vector<std::string>{"https://www.google.com/search?q=Radio+Exemple+5975+kHz",
                                               "https://www.google.com/search?q=R%C3%A9seau+%C3%A9t%C3%A9+14074+kHz"}));
}

TEST_F(SidePanel, DownloadingFromTheScheduleTabThenSearchingAndTuning) {
  const std::string body =
      "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n"
      "5975;0000-2400;;G;Radio Exemple;F;Eu;;1;;\r\n"
      "6070;0600-0700;;D;Channel 292;E;WEu;;1;;\r\n";
  // The file name depends on the season, so the local server offers the path for today's date, the
  // one the application will ask for.
  const auto today = std::chrono::floor<std::chrono::days>(std::chrono::system_clock::now());
  const db::EibiSeason season = db::season_on(today);
  auto server = test_support::HttpTestServer::start({{season.file_path(), {200, body}}});
  ASSERT_TRUE(server) << server.error().message;
  // Must be set before start(), which moves the services away.
  services.schedule_server = *db::EibiServer::parse((*server)->address());
  start();
  connect_fake_link();

  ui->click("EIBI");
  ui->click(ui::kDownloadLabel);
  EXPECT_TRUE(app->schedule_download_running());
  std::vector<std::string> texts{app->status_text()};
  // Each poll runs a frame to let the application advance. A status text is kept only when it
  // differs from the previous one, so the list holds the sequence of changes.
  const bool finished = test_support::poll_until(10s, [&] {
    ui->frame();
    if (texts.empty() || texts.back() != app->status_text()) texts.push_back(app->status_text());
    return !app->schedule_download_running();
  });
  ASSERT_TRUE(finished);
  // The first text may already have come in the frame that showed the click.
  if (texts.front() == "Prêt (memories.db actif)") texts.erase(texts.begin());
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts.front(), "Téléchargement de la base EiBi (" + season.code() + ")...");
  // The two data lines of the body are counted, not its header.
  EXPECT_EQ(texts.back(), "Succès ! 2 stations enregistrées.");
  ui->frame();
  EXPECT_TRUE(shown(ui::kDownloadLabel)) << "the button is back once the download has ended";

  ui->click(ui::kSearchFieldId);
  ui->type_text("Exemple");
  ui->key(ImGuiKey_Enter, true);
  ui->frame();
  ui->key(ImGuiKey_Enter, false);
  ui->frame();
  ASSERT_EQ(app->search_results().size(), 1u);
  EXPECT_TRUE(shown("Radio Exemple"));
  // Discards the commands gathered so far, so that the last check sees only those of the click on
  // the result.
  sent();
  ui->click("result 0");
  EXPECT_EQ(app->radio().frequency, 5'975'000u);
  EXPECT_EQ(app->radio().mode, Mode::Am);
  // Unlike recalling a memory, tuning to a station sends no preamp command.
  EXPECT_EQ(sent(), (Commands{cmd::SetFrequency{5'975'000}, cmd::SetMode{Mode::Am, 1}, cmd::SetDataMode{false}}));
}

TEST_F(SidePanel, ATextFieldWithTheKeyboardKeepsSpaceFromThePushToTalk) {
  start();
  ui->click("EIBI");
  ui->click(ui::kSearchFieldId);
  // Sends Space both as a key and as a character, as a keyboard does: the field must take the
  // character while the key does not start transmission.
  ui->key(ImGuiKey_Space, true);
  ui->type_text(" ");
  ui->frames(2);
  ui->key(ImGuiKey_Space, false);
  ui->frame();
  EXPECT_FALSE(app->radio().ptt_active);
  EXPECT_EQ(app->search_text(), " ");
}

}  // namespace
}  // namespace ondalink
