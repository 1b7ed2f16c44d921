/*
 * Exercises the CSV backups of settings, memories and schedule through App, the way an operator
 * would. A test writes or names a file in the environment's directory, gives its path to
 * type_backup_file, runs an import or export, then checks the status text and the state left
 * behind. The path has to be given before the action, separately for each BackupTable. Status
 * texts are compared whole, in French and with the time, so the tests set the clock and a change
 * of wording fails them.
 */
#include <gtest/gtest.h>

#include <set>
#include <sstream>

#include <algorithm>
#include <fstream>
#include <functional>

#include "app_fixture.hpp"
#include "database/memory_store.hpp"
#include "database/settings_store.hpp"
#include "app/settings.hpp"
#include "support/app_access.hpp"

namespace ondalink {
namespace {

using namespace std::chrono_literals;

// 14:02:11 on some day long after 1970.
constexpr std::int64_t kAfternoon = 19'675 * 86'400 + 14 * 3600 + 2 * 60 + 11;

void write_file(const std::filesystem::path& path, const std::string& text) {
  // Binary mode writes the line ends as given. The temporary stream closes at the end of the
  // statement, so the file is complete before an import reads it.
  std::ofstream(path, std::ios::binary) << text;
}

// A memory without its id, which the table hands out.
std::string describe(const MemoryEntry& m) {
  // The fields are joined by bars, with flags as 0 or 1, as in "Perso|A|7100000|LSB|0|1|0". A
  // failed comparison then shows the whole memory.
  return m.category + "|" + m.name + "|" + std::to_string(m.frequency) + "|" + std::string(mode_text(m.mode)) +
         "|" + std::to_string(m.is_data) + "|" + std::to_string(m.filter) + "|" + std::to_string(m.preamp);
}
std::vector<std::string> describe(const std::vector<MemoryEntry>& memories) {
  std::vector<std::string> out;
  // The order is kept, so comparing two lists also checks that the memories come back in the same
  // sequence.
  for (const MemoryEntry& m : memories) out.push_back(describe(m));
  return out;
}

// The displayed frequency, mode, filter and data flag must equal those of the active VFO. An
// import that wrote one side and not the other would show here. The accessors run on a copy, so
// the state under test is left alone.
void expect_vfo_invariant(const RadioState& r) {
  RadioState copy = r;
  EXPECT_EQ(r.frequency, copy.active_frequency());
  EXPECT_EQ(r.mode, copy.active_mode());
  EXPECT_EQ(r.filter, copy.active_filter());
  EXPECT_EQ(r.is_data_mode, copy.active_is_data_mode());
}

class CsvBackups : public ::testing::Test {
 protected:
  // The app member already exists when this runs. What matters is that the clock is set before a
  // test's first action, since the status texts carry its time.
  void SetUp() override { environment.clock->set_utc(kAfternoon); }

  std::filesystem::path path(const char* name) const { return environment.directory() / name; }

  // Imports a settings backup holding these records after its header.
  static void import_settings(App& app, const std::filesystem::path& csv, const std::string& records) {
    // The header is added here, so callers pass records only, each ending in a newline.
    write_file(csv, "key;value\n" + records);
    app.type_backup_file(BackupTable::Settings, csv.string());
    app.import_settings_csv();
  }

  // Declared before app because app is built from its services, and destroyed after it for the
  // same reason.
  test_support::AppEnvironment environment;
  App app{environment.services()};
};

TEST_F(CsvBackups, ASettingsImportAppliesEveryKeyOfTheFileAsTheStartReadsIt) {
  // One row of the table: before puts the app in a state the import must change or respect,
  // records is the file's content, and check looks at the result.
  struct Case {
    const char* records;
    std::function<void(App&)> before;
    std::function<void(const App&)> check;
  };
  const auto nothing = [](App&) {};
  const Case cases[] = {
      {"af_gain;100\n", [](App& a) { test_support::radio_of(a).level(Level::RfPower) = 7; },
       [](const App& a) {
         EXPECT_EQ(a.radio().level(Level::AfGain), 100);
         EXPECT_EQ(a.radio().level(Level::RfPower), 7) << "a key not in the file keeps the running value";
         // The frequency the app starts with: neither the records nor the preparation touch it.
         EXPECT_EQ(a.radio().frequency, 14'074'000u);
       }},
      {"af_gain;+70\nrf_gain;300\n", [](App& a) { test_support::radio_of(a).level(Level::RfGain) = 40; },
       [](const App& a) {
         // A leading plus sign is accepted. The 300 is refused rather than cut down to a limit, so
         // the prepared 40 stays.
         EXPECT_EQ(a.radio().level(Level::AfGain), 70);
         EXPECT_EQ(a.radio().level(Level::RfGain), 40) << "a number that does not read changes nothing";
       }},
      {"mode_a;LSB\nis_data_mode_a;1\nfilter_a;2\n", nothing,
       [](const App& a) {
         // VFO A is the active one at the start, so its own rows must also reach the displayed
         // values.
         EXPECT_EQ(a.radio().mode, Mode::Lsb);
         EXPECT_TRUE(a.radio().is_data_mode);
         EXPECT_EQ(a.radio().filter, 2);
       }},
      {"active_vfo;1\nfrequency_b;7100000\nmode_b;CW\n", nothing,
       [](const App& a) {
         EXPECT_EQ(a.radio().active_vfo, 1);
         // The displayed values switch to B along with active_vfo, while A keeps its starting
         // frequency.
         EXPECT_EQ(a.radio().frequency, 7'100'000u);
         EXPECT_EQ(a.radio().mode, Mode::Cw);
         EXPECT_EQ(a.radio().frequency_a, 14'074'000u);
       }},
      {"active_vfo;1\nfrequency;3500000\nfrequency_b;7100000\n", nothing,
       [](const App& a) { EXPECT_EQ(a.radio().frequency, 7'100'000u) << "the VFO's own row wins, as at start"; }},
      {"mode;CW\nfilter;3\nfrequency;3500000\n", [](App& a) { a.select_vfo(1); },
       [](const App& a) {
         // B was selected beforehand and the file has no active_vfo row, so the rows without a
         // suffix must land in B.
         EXPECT_EQ(a.radio().mode_b, Mode::Cw);
         EXPECT_EQ(a.radio().filter_b, 3);
         EXPECT_EQ(a.radio().frequency_b, 3'500'000u);
         EXPECT_EQ(a.radio().mode_a, Mode::Usb) << "the displayed rows describe the active VFO only";
         EXPECT_EQ(a.radio().frequency_a, 14'074'000u);
       }},
      {"active_vfo;7\n", [](App& a) { a.select_vfo(1); },
       [](const App& a) { EXPECT_EQ(a.radio().active_vfo, 1); }},
      {"vfo_step;5000\ntx_timeout_s;0\nbaud_rate;9600\nagc;3\nattenuator;1\nsplit_active;1\n", nothing,
       [](const App& a) {
         EXPECT_EQ(a.radio().vfo_step, 5000u);
         // Zero is a valid value here and means no limit, which the status text checked below also
         // announces.
         EXPECT_EQ(a.radio().tx_timeout_s, 0u);
         EXPECT_EQ(a.radio().baud_rate, 9600u);
         EXPECT_EQ(a.radio().agc, 3);
         EXPECT_TRUE(a.radio().attenuator);
         EXPECT_TRUE(a.radio().split_active);
       }},
      {"tx_lock;true\n", [](App& a) { a.toggle_tx_lock(); },
       [](const App& a) { EXPECT_FALSE(a.radio().tx_lock) << "only 1 is true"; }},
      {"frequency;10000000000\n", nothing,
       [](const App& a) {
         // Unlike the gain of 300 above, a frequency that is too high is brought down to 74800000,
         // on display and in the VFO alike.
         EXPECT_EQ(a.radio().frequency, 74'800'000u);
         EXPECT_EQ(a.radio().frequency_a, 74'800'000u);
       }},
      {"frequency;abc\n", [](App& a) { a.set_frequency(7'000'000); },
       [](const App& a) { EXPECT_EQ(a.radio().frequency, 7'000'000u); }},
      {"port_name;/dev/ttyUSB7\n", nothing,
       [](const App& a) { EXPECT_EQ(a.radio().port_name, "/dev/ttyUSB7"); }},
      {"af_gain;10\naf_gain;20\nunknown;1\n", nothing,
       [](const App& a) { EXPECT_EQ(a.radio().level(Level::AfGain), 20) << "the later line of a key"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.records);
    // Each case gets its own environment and app, so no case sees the settings or files of
    // another.
    test_support::AppEnvironment fresh;
    fresh.clock->set_utc(kAfternoon);
    // A detected port would replace a port that is not the operator's choice.
    App a(fresh.services(std::vector<SerialPortInfo>{{"/dev/ttyACM0", "", -1, -1, ""}}));
    c.before(a);
    import_settings(a, fresh.directory() / "settings.csv", c.records);
    // Run after the import, with /dev/ttyACM0 as the listed port: the port_name case passes only
    // if the imported /dev/ttyUSB7 survives a refresh.
    a.refresh_ports();
    // A changed transmit time-out is said: it is a safety setting.
    const bool limit_changed = std::string_view(c.records).find("tx_timeout_s;") != std::string_view::npos;
    // The status counts distinct keys, not lines, and unknown keys count too: af_gain twice plus
    // unknown once makes "2 clés".
    std::set<std::string> keys;
    std::istringstream lines(c.records);
    // The key is what stands before the first semicolon, so two lines for one key fall together in
    // the set.
    for (std::string line; std::getline(lines, line);) keys.insert(line.substr(0, line.find(';')));
    const std::string count = std::to_string(keys.size()) + (keys.size() == 1 ? " clé" : " clés");
    EXPECT_EQ(a.csv_status(), "Réglages importés : " + count + " depuis " + (fresh.directory() / "settings.csv").string() +
                                (limit_changed ? " ; Sans limite de durée d'émission" : "") + " (14:02:11 UTC)");
    c.check(a);
    // Checked after every case, because the rows can reach the displayed values and the VFO's own
    // by different ways.
    expect_vfo_invariant(a.radio());
  }
}

TEST_F(CsvBackups, AnImportedFrequencyIsTunedLikeAnyOther) {
  const std::size_t refreshes = app.station_refreshes();
  // Moves the clock off the time of the start, so a last_local_change equal to now can only come
  // from the import.
  environment.clock->advance(1s);
  import_settings(app, path("settings.csv"), "frequency;7100000\n");
  EXPECT_EQ(app.station_refreshes(), refreshes + 1) << "the station lists follow";
  EXPECT_EQ(app.radio().last_local_change, environment.clock->now()) << "polled values wait";
}

TEST_F(CsvBackups, WhatWasImportedIsWhatTheProgramSavesAtExit) {
  // The frequency is far beyond the upper limit on purpose: the saved text must be the value in
  // use, not the one in the file.
  import_settings(app, path("settings.csv"), "af_gain;100\nfrequency;10000000000\nmode_a;CW\n");
  app.on_exit();
  const auto stored = db::read_settings(environment.database());
  EXPECT_EQ(stored.at("af_gain"), "100");
  EXPECT_EQ(stored.at("frequency"), "74800000");
  // VFO A is active, so the limited frequency is saved under its own key as well as the displayed
  // one.
  EXPECT_EQ(stored.at("frequency_a"), "74800000");
  EXPECT_EQ(stored.at("mode_a"), "CW");
}

TEST_F(CsvBackups, TheAutosaveReplacesTextsTheProgramReadDifferently) {
  app.end_frame();
  // Neither changes a value in use: the program has nothing new of its own to save.
  import_settings(app, path("settings.csv"), "squelch;abc\naf_gain;+60\n");
  // Straight after the import the table still holds the file's text as it was written, even though
  // it does not read as a number.
  EXPECT_EQ(db::read_settings(environment.database()).at("squelch"), "abc");
  app.end_frame();
  // Frames are run on both sides of the delay, so the save is due by the second one. The table
  // must then hold the program's own spelling: "abc" has become 0 and "+60" has become 60.
  environment.clock->advance(kSettingsSaveDelay);
  app.end_frame();
  const auto stored = db::read_settings(environment.database());
  EXPECT_EQ(stored.at("squelch"), "0");
  EXPECT_EQ(stored.at("af_gain"), "60");
}

TEST_F(CsvBackups, ASettingsImportWhileConnectedPushesTheImportedState) {
  // This test uses the linked app, not the fixture's. The fixture only lends its directory for the
  // file.
  test_support::AppWithLink link;
  App& a = link.app();
  // Set before the import, so that the SetPtt{false} expected below has a transmission to end.
  test_support::radio_of(a).ptt_active = true;
  import_settings(a, path("settings.csv"), "active_vfo;1\nfrequency_b;7100000\nmode_b;CW\naf_gain;100\n");

  // One copy of the list is searched throughout, so the iterators below can be compared with each
  // other.
  const auto sent = link.sent();
  ASSERT_GE(sent.size(), 2u);
  const auto first_vfo = std::find(sent.begin(), sent.end(), RadioCommand{cmd::SelectVfo{true}});
  const auto first_frequency = std::find_if(
      sent.begin(), sent.end(), [](const RadioCommand& c) { return std::holds_alternative<cmd::SetFrequency>(c); });
  ASSERT_NE(first_vfo, sent.end());
  ASSERT_NE(first_frequency, sent.end());
  // Sent the other way round, the frequency would land on the VFO that was selected before.
  EXPECT_LT(first_vfo, first_frequency) << "the frequency goes to the VFO now active";
  EXPECT_EQ(*first_frequency, RadioCommand{cmd::SetFrequency{7'100'000}});
  // These commands only have to be present; their order is not checked. The file gives no filter,
  // so CW goes out with filter 1.
  for (const RadioCommand& expected : {RadioCommand{cmd::SetMode{Mode::Cw, 1}}, (RadioCommand{cmd::SetLevel{Level::AfGain, 100}}),
                                       RadioCommand{cmd::SetPtt{false}}}) {
    EXPECT_NE(std::find(sent.begin(), sent.end(), expected), sent.end());
  }
  EXPECT_FALSE(a.radio().ptt_active);
}

TEST_F(CsvBackups, AFailureOnlySaysWhy) {
  ASSERT_TRUE(db::insert_memory(environment.database(), {"Test", "Mine", 7'000'000, Mode::Lsb, false, 1, 0}));
  // The app's list is reloaded from the table so that both hold the extra memory. The last
  // comparison of the test relies on the two being equal at the start.
  test_support::memories_of(app) = db::load_memories(environment.database());
  // Differs from the 10 in the settings file below, so a settings value applied by mistake would
  // be noticed.
  test_support::radio_of(app).level(Level::AfGain) = 99;
  // The folder itself does not exist, which makes exports fail as well as imports.
  const auto missing = environment.directory() / "absent" / "backup.csv";
  const auto open_quote = path("open_quote.csv");
  write_file(open_quote, "header\nTest;\"Mine;7000000;LSB\n");
  const auto settings_file = path("settings_backup.csv");
  // A well-formed settings backup, used below as the wrong kind of file for the memories.
  write_file(settings_file, "key;value\naf_gain;10\n");
  const std::string no_folder = missing.string() + " : fichier ou dossier introuvable (No such file or directory)";
  const std::string unclosed = open_quote.string() + " : guillemet non fermé (ligne 2)";
  // Pointers to member functions let one loop run all six actions with the same checks.
  struct Case {
    void (App::*action)();
    BackupTable table;
    std::filesystem::path csv;
    std::string error;
  };
  const Case cases[] = {
      {&App::export_settings_csv, BackupTable::Settings, missing, no_folder},
      {&App::export_memories_csv, BackupTable::Memories, missing, no_folder},
      {&App::export_eibi_csv, BackupTable::Schedule, missing, no_folder},
      {&App::import_settings_csv, BackupTable::Settings, missing, no_folder},
      {&App::import_memories_csv, BackupTable::Memories, missing, no_folder},
      {&App::import_eibi_csv, BackupTable::Schedule, missing, no_folder},
      {&App::import_memories_csv, BackupTable::Memories, open_quote, unclosed},
      {&App::import_settings_csv, BackupTable::Settings, open_quote, unclosed},
      {&App::import_memories_csv, BackupTable::Memories, settings_file,
       "ce fichier n'est pas une sauvegarde des mémoires (en-tête : key;value)"},
  };
  // Taken once, before the loop: after each failure the state must still match the state before
  // the first.
  const auto rows_before = settings_rows(app.radio());
  const auto memories_before = app.memories();
  const std::size_t refreshes = app.station_refreshes();
  for (const Case& c : cases) {
    // The trace shows the index of the case, counted from 0.
    SCOPED_TRACE(&c - cases);
    app.type_backup_file(c.table, c.csv.string());
    (app.*c.action)();
    EXPECT_EQ(app.csv_status(), "Erreur : " + c.error + " (14:02:11 UTC)");
    EXPECT_EQ(settings_rows(app.radio()), rows_before);
    EXPECT_EQ(app.memories(), memories_before);
    EXPECT_EQ(app.station_refreshes(), refreshes);
  }
  EXPECT_EQ(db::load_memories(environment.database()), memories_before) << "the table is untouched";
  // An export that fails must not leave the missing folder behind.
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST_F(CsvBackups, MemoriesRestoredShowAtOnce) {
  const auto built_in = describe(app.memories());
  // The later status texts say "23 remplacées", so this count is checked before anything depends
  // on it.
  ASSERT_EQ(built_in.size(), 23u);
  app.type_backup_file(BackupTable::Memories, path("memories.csv").string());
  app.export_memories_csv();
  EXPECT_EQ(app.csv_status(), "Mémoires exportées ! " + path("memories.csv").string() + " (14:02:11 UTC)");

  // Ten hours on from 14:02:11 passes midnight, which shows that the status gives the time of the
  // new day.
  environment.clock->set_utc(kAfternoon + 10 * 3600);  // the next day, 00:02:11
  app.type_backup_file(BackupTable::Memories, path("mine.csv").string());
  // The name contains the separator, so it is quoted in the file and must come back without its
  // quotes.
  write_file(path("mine.csv"),
             "category;name;frequency;mode;is_data;filter;preamp\nPerso;\"Essai; A\";7100000;LSB;1;2;1\n");
  app.import_memories_csv();
  // An import replaces the whole table: one memory comes in and the 23 built-in ones go.
  EXPECT_EQ(app.csv_status(), "Mémoires restaurées : 1 (23 remplacées) depuis " + path("mine.csv").string() + " (00:02:11 UTC)");
  EXPECT_EQ(describe(app.memories()), std::vector<std::string>{"Perso|Essai; A|7100000|LSB|1|2|1"});

  app.type_backup_file(BackupTable::Memories, path("memories.csv").string());
  // Brings back the file exported at the top of the test. The comparison leaves ids out, as the
  // rows are inserted anew.
  app.import_memories_csv();
  EXPECT_EQ(describe(app.memories()), built_in) << "the export restores what it saved";

  write_file(path("empty.csv"), "category;name;frequency;mode;is_data;filter;preamp\n");
  app.type_backup_file(BackupTable::Memories, path("empty.csv").string());
  // Without this extra row the table would already equal the built-in list, and an import that
  // merely reloaded it would pass.
  ASSERT_TRUE(db::insert_memory(environment.database(), {"Test", "Extra", 7'000'000, Mode::Lsb, false, 1, 0}));
  app.import_memories_csv();
  EXPECT_EQ(describe(app.memories()), built_in) << "an empty table is seeded again";
}

TEST_F(CsvBackups, AnImportSaysWhatItLeftOutAndCanBeUndone) {
  const auto built_in = describe(app.memories());
  write_file(path("mine.csv"), "category;name;frequency;mode;is_data;filter;preamp\n"
                               "Perso;A;7100000;LSB\nPerso;B;7.1;USB\nPerso;C;7200000;RTTY\n");
  app.type_backup_file(BackupTable::Memories, path("mine.csv").string());
  EXPECT_FALSE(app.import_undoable(BackupTable::Memories));
  app.import_memories_csv();
  EXPECT_EQ(app.csv_status(), "Mémoires restaurées : 1 (23 remplacées) depuis " + path("mine.csv").string() +
                                " ; 2 lignes ignorées (lignes 3, 4) (14:02:11 UTC)");
  // The record stops after its mode, and the missing columns take their defaults: no data mode,
  // filter 1, preamp 0.
  EXPECT_EQ(describe(app.memories()), std::vector<std::string>{"Perso|A|7100000|LSB|0|1|0"});
  ASSERT_TRUE(app.import_undoable(BackupTable::Memories));
  // Undo is kept for each table apart, so importing memories offers nothing to undo for the
  // schedule.
  EXPECT_FALSE(app.import_undoable(BackupTable::Schedule));

  app.undo_import(BackupTable::Memories);
  EXPECT_EQ(app.csv_status(), "Restauration annulée : 23 mémoires remises (14:02:11 UTC)");
  EXPECT_EQ(describe(app.memories()), built_in);
  // An undo can be used once; afterwards there is nothing left to take back.
  EXPECT_FALSE(app.import_undoable(BackupTable::Memories));

  // Settings: the program takes back the values it had, as it took the imported ones.
  app.set_level(Level::AfGain, 40);
  app.export_settings_csv();  // the table holds what is in use
  write_file(path("settings.csv"), "key;value\naf_gain;90\n");
  app.type_backup_file(BackupTable::Settings, path("settings.csv").string());
  app.import_settings_csv();
  // Asserted first, because the undo below proves nothing unless the gain really went from 40 to
  // 90.
  ASSERT_EQ(app.radio().level(Level::AfGain), 90);
  app.undo_import(BackupTable::Settings);
  EXPECT_EQ(app.radio().level(Level::AfGain), 40);
}

TEST_F(CsvBackups, ARestoredScheduleFeedsTheStationListsAtOnce) {
  // Both stations are on the air all day, so only frequency separates them. The first lies 1 kHz
  // from the 14074000 the app starts on, the second some 5 MHz away.
  write_file(path("eibi.csv"),
             "frequency;station;time;language;target\n14075000;Radio Essai;0000-2400;F;EU\n9000000;Far;0000-2400;E;AF\n");
  app.type_backup_file(BackupTable::Schedule, path("eibi.csv").string());
  app.import_eibi_csv();
  EXPECT_EQ(app.csv_status(), "Grille EiBi restaurée : 2 lignes depuis " + path("eibi.csv").string() + " (14:02:11 UTC)");
  // The size is asserted before the first element is read, as an empty list would make that access
  // invalid.
  ASSERT_EQ(app.probable_stations().size(), 1u);
  EXPECT_EQ(app.probable_stations()[0].station, "Radio Essai");

  // A second file name keeps the export apart from the file imported above, so the text read back
  // is the export's own.
  app.type_backup_file(BackupTable::Schedule, path("again.csv").string());
  app.export_eibi_csv();
  EXPECT_EQ(app.csv_status(), "EiBi exportée ! " + path("again.csv").string() + " (14:02:11 UTC)");
  // The imported row had five columns; the export adds three more, empty here, hence the closing
  // semicolons.
  EXPECT_NE(test_support::read_text_file(path("again.csv")).find("14075000;Radio Essai;0000-2400;F;EU;;;\n"),
            std::string::npos);
}

TEST_F(CsvBackups, ASettingsExportHoldsTheValuesInUseRightAway) {
  // No frame is run and the clock does not move before the export, so the 99 cannot have come from
  // an autosave.
  app.set_level(Level::AfGain, 99);
  app.type_backup_file(BackupTable::Settings, path("settings.csv").string());
  app.export_settings_csv();
  EXPECT_EQ(app.csv_status(), "Réglages exportés ! " + path("settings.csv").string() + " (14:02:11 UTC)");
  // The newline in front ties the match to the start of a line, so a longer key ending in af_gain
  // would not pass.
  EXPECT_NE(test_support::read_text_file(path("settings.csv")).find("\naf_gain;99\n"), std::string::npos)
      << "no waiting for the autosave";
}

}  // namespace
}  // namespace ondalink
