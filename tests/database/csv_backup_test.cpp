/*
 * Checks the CSV backups of the memories, settings and EiBi tables against a real SQLite file in a
 * scratch directory. Tests fill the tables, write a backup by export or by hand, import it, then
 * compare what the tables hold with a snapshot or with literal rows. The import functions return
 * an optional failure text, while the restore functions also give counts and skipped lines. Much
 * of the work goes into refusals: a bad file, an unreadable database or a full disk quota must
 * leave the tables and the earlier backup as they were.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>

#include "database/backup_file.hpp"
#include "database/csv_backup.hpp"
#include "database/memory_store.hpp"
#include "database/settings_store.hpp"
#include "database_fixture.hpp"
#include "eibi_table.hpp"
#include "support/scratch_directory.hpp"
#include "support/unique_fd.hpp"

namespace ondalink::db {
namespace {

using namespace std::chrono_literals;
using test_support::eibi_table;
using test_support::read_text_file;
using test_support::UniqueFd;

// A memory without its id, which the backups do not keep.
struct Memory {
  std::string category;
  std::string name;
  std::uint64_t frequency;
  Mode mode;
  bool is_data;
  int filter;
  int preamp;
  bool operator==(const Memory&) const = default;
};

// Keeps the order load_memories gives, so comparing two of these vectors checks the order of the
// list as well as its rows.
std::vector<Memory> memories_of(const std::filesystem::path& file) {
  std::vector<Memory> out;
  for (const auto& m : load_memories(file)) {
    out.push_back({m.category, m.name, m.frequency, m.mode, m.is_data, m.filter, m.preamp});
  }
  return out;
}

// Texts that take every path of the quoting.
const std::string kAwkward[] = {"Essai; A", "Radio \"Caroline\"", "ligne 1\nligne 2", "fin\r\n", " blancs ",
                                "", "\"", "🔴 URGENCE & SÉCURITÉ HF", ";;", "a\"\"b"};

// What the three tables hold, to show that a refused import changed none of them.
struct Tables {
  std::vector<Memory> memories;
  std::vector<EibiEntry> schedule;
  std::map<std::string, std::string> settings;
  bool operator==(const Tables&) const = default;
};

Tables tables_of(const std::filesystem::path& file) {
  return {memories_of(file), eibi_table(file), read_settings(file)};
}

using Import = BackupFailure (*)(const std::filesystem::path&, const std::filesystem::path&);
// The three imports share one signature, so a refusal that must hold for each of them is tested in
// a loop.
constexpr Import kImports[] = {import_settings_csv, import_memories_csv, import_eibi_csv};

class CsvBackup : public test_support::DatabaseFile {
 protected:
  // init_database creates the schema and the 23 built-in memories, so a test that wants only its
  // own rows deletes those first. The settings and eibi tables start empty.
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
    csv = scratch_->path() / "backup.csv";
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // next line reads it. Binary mode keeps \r\n and non-UTF-8 bytes as given, and an earlier
  // content is replaced.
  void write_csv(const std::string& content) { std::ofstream(csv, std::ios::binary) << content; }
  // Names only, sorted because a directory iterator gives no fixed order.
  std::vector<std::filesystem::path> folder() const {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(scratch_->path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path csv;
};

// Round trip of the three tables: fill, snapshot, export, damage, import, compare.
TEST_F(CsvBackup, EveryTableComesBackAsItWasSaved) {
  sql("DELETE FROM memories");
  std::vector<EibiEntry> schedule;
  std::vector<SettingRow> settings;
  std::uint64_t hz = 1'000'000;
  for (const auto& text : kAwkward) {
    // Each text is stored twice, once as both category and name and once under a plain category,
    // so quoted and unquoted fields meet in one record. Modes, data flags, filters and preamps
    // differ between the two rows.
    ASSERT_TRUE(insert_memory(file, MemoryFields{text, text, hz, Mode::Lsb, true, 3, 2}));
    ASSERT_TRUE(insert_memory(file, MemoryFields{"Club", text, hz + 1, Mode::Cw, false, 255, 0}));
    schedule.push_back(EibiEntry{hz, text, text, text, text, "", "", ""});
    // The prefix keeps the key non-empty even for the empty text, and puts an accent in each key.
    settings.emplace_back("clé " + text, text);
    hz += 1000;
  }
  // 2^63 - 1, the largest integer SQLite can hold, has to survive the trip. One more is refused,
  // as the tests of skipped lines show.
  schedule.push_back(EibiEntry{9'223'372'036'854'775'807u, "top", "0000-2400", "E", "Eu", "", "", ""});
  test_support::add_eibi_rows(file, schedule);
  ASSERT_TRUE(write_settings(file, settings));

  // Read back from the database rather than built from the inputs, since the lists come sorted and
  // not in insertion order.
  const auto memories = memories_of(file);
  const auto stored_settings = read_settings(file);
  const auto memories_csv = scratch_->path() / "memories_backup.csv";
  const auto settings_csv = scratch_->path() / "settings_backup.csv";
  const auto eibi_csv = scratch_->path() / "eibi_backup.csv";
  ASSERT_EQ(export_memories_csv(file, memories_csv), std::nullopt);
  ASSERT_EQ(export_settings_csv(file, settings_csv), std::nullopt);
  ASSERT_EQ(export_eibi_csv(file, eibi_csv), std::nullopt);

  // Without this damage an import that did nothing would pass. Settings are changed rather than
  // deleted because their import writes over stored values.
  sql("DELETE FROM memories");
  sql("DELETE FROM eibi");
  sql("UPDATE settings SET value = 'changed'");
  ASSERT_EQ(import_memories_csv(file, memories_csv), std::nullopt);
  ASSERT_EQ(import_settings_csv(file, settings_csv), std::nullopt);
  ASSERT_EQ(import_eibi_csv(file, eibi_csv), std::nullopt);

  EXPECT_EQ(memories_of(file), memories);
  EXPECT_EQ(read_settings(file), stored_settings);
  EXPECT_EQ(eibi_table(file), schedule);
}

TEST_F(CsvBackup, ExportsWriteTheHeaderAndQuoteOnlyTheTextsThatNeedIt) {
  sql("DELETE FROM memories");
  // Inserted with the higher frequency first: the export must put 3650000 before 7100000. The
  // semicolon and the quotes force quoting, and a quote inside is doubled.
  ASSERT_TRUE(insert_memory(file, MemoryFields{"Club", "Essai; A", 7'100'000, Mode::Usb, false, 1, 0}));
  ASSERT_TRUE(insert_memory(file, MemoryFields{"Club", "Radio \"X\"", 3'650'000, Mode::Fm, true, 2, 1}));
  ASSERT_EQ(export_memories_csv(file, csv), std::nullopt);
  EXPECT_EQ(read_text_file(csv),
            "category;name;frequency;mode;is_data;filter;preamp\n"
            "Club;\"Radio \"\"X\"\"\";3650000;FM;1;2;1\n"
            "Club;\"Essai; A\";7100000;USB;0;1;0\n");

  // The first row has no days or dates, so its line ends in three empty fields; the second shows
  // the three filled in.
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""},
                                     {9'420'000, "VoG", "2300-0100", "Gr", "Eu", "Sa", "2610", "0103"}});
  ASSERT_EQ(export_eibi_csv(file, csv), std::nullopt);
  // Days and dates come last, after the columns older backups have.
  EXPECT_EQ(read_text_file(csv),
            "frequency;station;time;language;target;days;start_date;stop_date\n"
            "6070000;Channel 292;0600-0700;E;WEu;;;\n"
            "9420000;VoG;2300-0100;Gr;Eu;Sa;2610;0103\n");

  // Rows come out in key order. The semicolon in the port name is what calls for quotes; the
  // slashes alone would not.
  ASSERT_TRUE(write_settings(file, {{"baud_rate", "9600"}, {"port_name", "/dev/tty;USB0"}}));
  ASSERT_EQ(export_settings_csv(file, csv), std::nullopt);
  EXPECT_EQ(read_text_file(csv), "key;value\nbaud_rate;9600\nport_name;\"/dev/tty;USB0\"\n");
}

TEST_F(CsvBackup, MemoryRecordsTakeDefaultsAndTheLinesLeftOutAreNamed) {
  write_csv("category;name;frequency;mode;is_data;filter;preamp\n"
            "A;four fields;7100000;CW\n"
            "A;fraction;7.1;USB;0;1;0\n"
            "A;data 5;1000;LSB;5;2;1\n"
            "A;signs;+2000;USB;-1;+3;300\n"
            "A;unknown mode;3000;RTTY;1; 2;x;extra;fields\n"
            "A;beyond SQLite;9223372036854775808;USB\n"
            "A;three fields;1000\n"
            "A;\"two\nlines\";4000;AM;x;x;x;extra\n"
            "\n");
  const ImportOutcome outcome = restore_memories_csv(file, csv);
  ASSERT_EQ(outcome.failure, std::nullopt);
  EXPECT_EQ(outcome.stored, 4u);
  EXPECT_EQ(outcome.replaced, 23u) << "the built-in memories";
  EXPECT_EQ(outcome.skipped_lines, (std::vector<std::size_t>{3, 6, 7, 8, 11}));
  // Sorted by frequency within the category. Missing or unusable optional fields fall back to data
  // off, filter 1 and preamp 0: "signs" keeps its filter of +3 as 3, but its preamp of 300 comes
  // back as 0. Fields past the seventh are ignored.
  EXPECT_EQ(memories_of(file), (std::vector<Memory>{{"A", "data 5", 1000, Mode::Lsb, false, 2, 1},
                                                    {"A", "signs", 2000, Mode::Usb, false, 3, 0},
                                                    {"A", "two\nlines", 4000, Mode::Am, false, 1, 0},
                                                    {"A", "four fields", 7'100'000, Mode::Cw, false, 1, 0}}));
  // Stored as read: the list reads 5 as data off.
  EXPECT_EQ(number("SELECT is_data FROM memories WHERE name = 'data 5'"), 5);
  EXPECT_EQ(number("SELECT is_data FROM memories WHERE name = 'signs'"), -1);
  EXPECT_EQ(skipped_lines_text(outcome.skipped_lines), "5 lignes ignorées (lignes 3, 6, 7, 8, 11)");
  EXPECT_EQ(skipped_lines_text({12}), "1 ligne ignorée (ligne 12)");
  // At most ten line numbers are listed; the eleventh becomes an ellipsis, while the count in
  // front still says 11.
  EXPECT_EQ(skipped_lines_text({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}),
            "11 lignes ignorées (lignes 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, …)");
}

TEST_F(CsvBackup, ScheduleRecordsHoldHertzAndNeedFiveFields) {
  write_csv("frequency;station;time;language;target\n"
            "6070;kHz would be wrong;0600-0700;E;WEu\n"
            "6070000;Channel 292;0600-0700;E;WEu;extra\n"
            "6.07;fraction;t;l;g\n"
            "1;four fields;t;l\n"
            "9223372036854775808;beyond SQLite;t;l;g\n");
  const ImportOutcome outcome = restore_eibi_csv(file, csv);
  ASSERT_EQ(outcome.failure, std::nullopt);
  EXPECT_EQ(outcome.skipped_lines, (std::vector<std::size_t>{4, 5, 6}));
  // 6070 is stored as it stands, with no guess that kilohertz were meant. A sixth field lands in
  // the days column even though the header names five.
  EXPECT_EQ(eibi_table(file), (std::vector<EibiEntry>{{6070, "kHz would be wrong", "0600-0700", "E", "WEu", "", "", ""},
                                                       {6'070'000, "Channel 292", "0600-0700", "E", "WEu", "extra", "", ""}}));
}

// Each section given the other sections' backups: a wrong file must never wipe a table.
TEST_F(CsvBackup, AFileOfAnotherKindIsRefusedAndChangesNothing) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  ASSERT_TRUE(write_settings(file, {{"baud_rate", "9600"}}));
  const auto settings_csv = scratch_->path() / "settings_backup.csv";
  const auto memories_csv = scratch_->path() / "memories_backup.csv";
  const auto eibi_csv = scratch_->path() / "eibi_backup.csv";
  // Real exports serve as the wrong files, so the test follows the headers if the export format
  // changes.
  ASSERT_EQ(export_settings_csv(file, settings_csv), std::nullopt);
  ASSERT_EQ(export_memories_csv(file, memories_csv), std::nullopt);
  ASSERT_EQ(export_eibi_csv(file, eibi_csv), std::nullopt);
  const Tables before = tables_of(file);
  struct Case {
    Import import;
    std::filesystem::path wrong;
    // Only the end of the message, which differs from case to case; the common beginning is added
    // in the loop.
    std::string refusal;
  };
  const std::string memories_header = "category;name;frequency;mode;is_data;filter;preamp";
  // A wrong file's first line may be anything: the refusal shows 60 bytes of it.
  const std::string schedule_header = "frequency;station;time;language;target;days;start_date;stop_date";
  // The schedule header is 64 bytes long, so the refusal cuts it inside "stop_date" and adds an
  // ellipsis. The memories header has 50 bytes and is shown whole.
  const std::string schedule_shown = schedule_header.substr(0, 60) + "…";
  const Case cases[] = {
      {import_settings_csv, memories_csv, "des réglages (en-tête : " + memories_header + ")"},
      {import_settings_csv, eibi_csv, "des réglages (en-tête : " + schedule_shown + ")"},
      {import_memories_csv, settings_csv, "des mémoires (en-tête : key;value)"},
      {import_memories_csv, eibi_csv, "des mémoires (en-tête : " + schedule_shown + ")"},
      {import_eibi_csv, settings_csv, "de la grille EiBi (en-tête : key;value)"},
      {import_eibi_csv, memories_csv, "de la grille EiBi (en-tête : " + memories_header + ")"},
      {import_memories_csv, csv, "des mémoires (fichier vide)"},
  };
  // The last case reads this file, so it has to exist and be empty before the loop starts.
  write_csv("");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wrong);
    EXPECT_EQ(c.import(file, c.wrong), "ce fichier n'est pas une sauvegarde " + c.refusal);
  }
  EXPECT_EQ(tables_of(file), before);

  // The same columns written otherwise (a spreadsheet's capitals and blanks) are its own.
  write_csv("Category; Name ;FREQUENCY;mode;is_data;filter;preamp\r\nA;B;7100000;USB;0;1;0\r\n");
  // Header names match whatever their case and the blanks around them, and \r\n ends a record as
  // \n does.
  EXPECT_EQ(import_memories_csv(file, csv), std::nullopt);
  EXPECT_EQ(memories_of(file), (std::vector<Memory>{{"A", "B", 7'100'000, Mode::Usb, false, 1, 0}}));
}

// French spreadsheets save in Windows-1252, or in UTF-8 with a byte-order mark.
TEST_F(CsvBackup, FilesFromASpreadsheetImportWithTheirAccents) {
  // E9, AB and BB are é, « and » in Windows-1252. E9 followed by a plain letter is not valid
  // UTF-8, so the bytes cannot be taken as UTF-8 text.
  write_csv("category;name;frequency;mode;is_data;filter;preamp\n"
            "M\xE9t\xE9o;\xAB France \xBB;6070000;AM;0;1;0\n");
  ASSERT_EQ(import_memories_csv(file, csv), std::nullopt);
  EXPECT_EQ(memories_of(file), (std::vector<Memory>{{"Météo", "« France »", 6'070'000, Mode::Am, false, 1, 0}}));

  // The three bytes of the mark stand right before "key"; kept as part of the first name, they
  // would make the header unknown.
  write_csv("\xEF\xBB\xBF" "key;value\nport_name;/dev/ttyUSB0\n");
  ASSERT_EQ(import_settings_csv(file, csv), std::nullopt);
  EXPECT_EQ(read_settings(file).at("port_name"), "/dev/ttyUSB0");
}

// The table as SQLite holds it, ids and all: what an undo must give back exactly.
std::string dump(const std::filesystem::path& file, const std::string& table) {
  auto connection = Connection::open(file);
  // Two unreadable dumps would compare equal, but the undo test also asserts that the import
  // changed the dump, which such a pair fails.
  if (!connection) return "unreadable";
  // Sorted on the first column, the id in memories, so the text does not hang on the order SQLite
  // visits the rows. The table name is joined in because SQL cannot bind one as a parameter.
  auto select = connection->prepare("SELECT quote(json_array(*)) FROM (SELECT * FROM " + table + " ORDER BY 1)");
  std::string rows;
  while (select && select->step() == Statement::Step::Row) rows += select->text(0).value_or("?") + "\n";
  return rows;
}

TEST_F(CsvBackup, AnImportIsUndoneToTheRowsItReplaced) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""},
                                     {9'420'000, "VoG", "2300-0100", "Gr", "Eu", "Sa", "2610", "0103"}});
  ASSERT_TRUE(write_settings(file, {{"baud_rate", "9600"}, {"port_name", "/dev/ttyUSB0"}}));
  struct Case {
    const char* table;
    std::string backup;
    ImportOutcome (*import)(const std::filesystem::path&, const std::filesystem::path&);
    UndoOutcome (*undo)(const std::filesystem::path&);
  };
  // Gives the settings restore the same result type as the other two. It captures nothing, so it
  // converts to the plain function pointer in Case. The replaced count is a filler: this test
  // reads only the failure.
  const auto restore_settings = [](const std::filesystem::path& f, const std::filesystem::path& c) {
    const SettingsRestore r = restore_settings_csv(f, c);
    return ImportOutcome{r.failure, r.stored.size(), 0, r.skipped_lines};
  };
  const Case cases[] = {
      {"memories", "category;name;frequency;mode;is_data;filter;preamp\nA;B;7100000;USB;0;1;0\n",
       restore_memories_csv, undo_memories_import},
      {"eibi", "frequency;station;time;language;target\n1;S;t;l;g\n", restore_eibi_csv, undo_eibi_import},
      {"settings", "key;value\nbaud_rate;19200\nnew_key;x\n", restore_settings, undo_settings_import},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // For settings the undo has work of both kinds: baud_rate must go from 19200 back to 9600, and
    // new_key, which did not exist before, must disappear.
    const std::string before = dump(file, c.table);
    write_csv(c.backup);
    ASSERT_EQ(c.import(file, csv).failure, std::nullopt);
    // Proves the import did something; otherwise the equality after the undo would say nothing.
    ASSERT_NE(dump(file, c.table), before);
    const UndoOutcome undone = c.undo(file);
    ASSERT_EQ(undone.failure, std::nullopt);
    EXPECT_EQ(dump(file, c.table), before);
    // The undo goes one step back and is used up: a second call reports a failure and must leave
    // the restored rows alone.
    EXPECT_TRUE(c.undo(file).failure) << "nothing left to undo";
    EXPECT_EQ(dump(file, c.table), before);
  }
}

// Records that are present but all unusable count as a failure, unlike a file with no records at
// all. The memories import replaces the table, so accepting this file would empty it.
TEST_F(CsvBackup, AFileWithoutOneUsableRecordChangesNothing) {
  const Tables before = tables_of(file);
  write_csv("category;name;frequency;mode;is_data;filter;preamp\nA;B;7.1;USB\nA;B;7100000;RTTY\nonly\n");
  EXPECT_EQ(import_memories_csv(file, csv), "aucune ligne valide : 3 lignes ignorées (lignes 2, 3, 4)");
  write_csv("key;value\nalone\n");
  EXPECT_EQ(import_settings_csv(file, csv), "aucune ligne valide : 1 ligne ignorée (ligne 2)");
  write_csv("frequency;station;time;language;target\n6.07;S;t;l;g\n");
  EXPECT_EQ(import_eibi_csv(file, csv), "aucune ligne valide : 1 ligne ignorée (ligne 2)");
  EXPECT_EQ(tables_of(file), before);
}

// A header with no record after it is a valid backup of an empty table, so the import succeeds and
// clears what was there.
TEST_F(CsvBackup, AHeaderAloneEmptiesTheTable) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  write_csv("frequency;station;time;language;target\n");
  ASSERT_EQ(import_eibi_csv(file, csv), std::nullopt);
  EXPECT_TRUE(eibi_table(file).empty());

  // No line break at the end: the header still counts as a complete line.
  write_csv("category;name;frequency;mode;is_data;filter;preamp");
  ASSERT_EQ(import_memories_csv(file, csv), std::nullopt);
  EXPECT_TRUE(load_memories(file).empty());
  EXPECT_EQ(init_database(file).size(), 23u) << "the reload brings the built-in memories back";
}

TEST_F(CsvBackup, AQuoteLeftOpenFailsTheImportAndChangesNothing) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  ASSERT_TRUE(write_settings(file, {{"kept", "old"}}));
  const Tables before = tables_of(file);
  // Every record before the stray quote is usable by each import.
  write_csv("header\nA;one;1000;USB;x\nB;tw\"o;2000;USB;y\nC;three;3000;USB;z\n");
  // "header" belongs to no backup, yet the message is about the quote, so the quotes are checked
  // before the header. The line given is where the quote opens, 3, not the end of the file it runs
  // to.
  for (const Import import : kImports) {
    EXPECT_EQ(import(file, csv), csv.string() + " : guillemet non fermé (ligne 3)");
  }
  EXPECT_EQ(tables_of(file), before);
}

TEST_F(CsvBackup, OnlyRegularFilesAreReadAndNothingWaitsOnAFifo) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  ASSERT_TRUE(write_settings(file, {{"kept", "old"}}));
  const Tables before = tables_of(file);
  const auto fifo = scratch_->path() / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);

  // /dev/zero last: a check that let devices through fails on the first two and
  // stops the test before it reads without end.
  const std::filesystem::path paths[] = {fifo, "/dev/null", "/dev/zero"};
  for (const auto& path : paths) {
    for (const Import import : kImports) {
      SCOPED_TRACE(path);
      // Run on another thread so that a blocked import can be noticed after ten seconds instead of
      // stopping the whole test program.
      auto pending = std::async(std::launch::async, import, file, path);
      const bool in_time = pending.wait_for(10s) == std::future_status::ready;
      if (!in_time) {
        // Nobody writes to the FIFO: a writer that comes and goes ends an open or a
        // read blocked on it, so the test fails instead of hanging.
        const UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      }
      // Collected before any assertion can leave the loop: the future of std::async waits for its
      // thread when destroyed, so returning early on a blocked import would hang here.
      const BackupFailure error = pending.get();
      ASSERT_TRUE(in_time) << "the import waited on the file";
      ASSERT_EQ(error, path.string() + " : pas un fichier ordinaire");
    }
  }
  EXPECT_EQ(tables_of(file), before);
}

TEST_F(CsvBackup, SettingsAreStoredOverTheStoredValues) {
  ASSERT_TRUE(write_settings(file, {{"kept", "old"}, {"baud_rate", "19200"}}));
  write_csv("key;value\nbaud_rate; 9600\nmode;USB;ignored\nalone\nmode;LSB\n");
  EXPECT_EQ(restore_settings_csv(file, csv).skipped_lines, std::vector<std::size_t>{4});
  ASSERT_EQ(import_settings_csv(file, csv), std::nullopt);
  // The blank before 9600 is kept, a third field is ignored, the later of two "mode" lines wins,
  // and "kept", absent from the file, stays.
  EXPECT_EQ(read_settings(file), (std::map<std::string, std::string>{
                                     {"baud_rate", " 9600"}, {"kept", "old"}, {"mode", "LSB"}}));
}

TEST_F(CsvBackup, UnreadableBackupsAreRefusedAndChangeNothing) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  const auto memories = memories_of(file);
  const auto missing = scratch_->path() / "absent.csv";
  for (const Import import : kImports) {
    const auto error = import(file, missing);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("absent.csv"), std::string::npos) << *error;
  }
  // The literal is split after \xE1 because the "d" that follows is a hex digit and would be read
  // as part of the escape.
  write_csv("header\nA;R\xE1" "dio;1000;USB\n");
  for (const Import import : kImports) {
    EXPECT_TRUE(import(file, csv)) << "no backup's header";
  }
  // A directory can be opened for reading on Linux but not read as a file; it must be refused too.
  EXPECT_TRUE(import_memories_csv(file, scratch_->path()));
  EXPECT_EQ(memories_of(file), memories);
  EXPECT_EQ(eibi_table(file).size(), 1u);
  EXPECT_TRUE(read_settings(file).empty());
}

// An empty backup must never replace a good one because the database could not be read.
TEST_F(CsvBackup, AnUnreadableDatabaseFailsEveryExportAndLeavesTheBackupAsItWas) {
  // Two ways to fail: the first path lies in a directory that does not exist, so the database
  // cannot be created there; the second exists but holds no SQLite header, which shows only once
  // SQLite reads it.
  const auto unopenable = scratch_->path() / "missing" / "memories.db";
  const auto not_a_database = scratch_->path() / "garbage.db";
  std::ofstream(not_a_database, std::ios::binary) << std::string(4096, 'x');
  const std::string previous = "the previous backup\n";
  write_csv(previous);
  using Export = BackupFailure (*)(const std::filesystem::path&, const std::filesystem::path&);
  for (const Export export_csv : {export_settings_csv, export_memories_csv, export_eibi_csv}) {
    for (const auto& database : {unopenable, not_a_database}) {
      EXPECT_TRUE(export_csv(database, csv)) << database;
      // Checked after each export, so a backup emptied by one cannot be hidden by the next.
      EXPECT_EQ(read_text_file(csv), previous);
    }
  }
  // Nor does an import report success on a database it could not write.
  write_csv("key;value\nbaud_rate;9600\n");
  EXPECT_TRUE(import_settings_csv(unopenable, csv));
  EXPECT_TRUE(import_settings_csv(not_a_database, csv));
}

// Lowers the size a file of this process may reach, and makes writing beyond it an
// error (EFBIG) instead of a signal; both come back when it goes.
class FileSizeLimit {
 public:
  // The limit holds for the whole process, SQLite's own files included, so an instance should live
  // only around the call under test.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    // By default SIGXFSZ ends the process; ignored, it lets the write return its error to the
    // export.
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    // Only the soft limit is lowered. The hard one stays, so an unprivileged process can raise the
    // soft limit back.
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    // The limit goes back up before the signal does, so no write meets the low limit with the
    // default action in place.
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_handler_);
  }
  // A copy would put the saved limit and handler back a second time, at a moment of its own.
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

TEST_F(CsvBackup, AFailedExportLeavesThePreviousBackupWhole) {
  std::vector<EibiEntry> schedule;
  // Each record takes 34 bytes, such as "6000000;Station;0000-2400;E;Eu;;;" and its line break, so
  // 3000 of them make about 102000 bytes, well past the limit of 65536 set below.
  for (std::uint64_t i = 0; i < 3000; ++i) schedule.push_back({6'000'000 + i, "Station", "0000-2400", "E", "Eu", "", "", ""});
  test_support::add_eibi_rows(file, schedule);
  const std::string previous = "frequency;station;time;language;target\n6070000;Channel 292;0600-0700;E;WEu\n";
  write_csv(previous);
  // The reader keeps the database's shared-memory file in place, so only the backup grows.
  auto reader = open_database(file);
  ASSERT_TRUE(reader);
  BackupFailure failed;
  {
    // Kept in a block of its own so that the usual limit is back before the assertions run.
    const FileSizeLimit limit(64 * 1024);
    failed = export_eibi_csv(file, csv);
  }
  ASSERT_TRUE(failed) << "the export needs about 100 kB";
  EXPECT_NE(failed->find("backup.csv"), std::string::npos) << *failed;
  EXPECT_EQ(read_text_file(csv), previous);
  // The full list of names, so a temporary file under whatever name would show. The -shm and -wal
  // files are there because the reader is still open.
  EXPECT_EQ(folder(), (std::vector<std::filesystem::path>{"backup.csv", "memories.db", "memories.db-shm",
                                                          "memories.db-wal"}))
      << "no partial file left behind";

  const auto directory_target = scratch_->subdirectory("backup_dir.csv");
  EXPECT_TRUE(export_settings_csv(file, directory_target));
  EXPECT_TRUE(std::filesystem::is_directory(directory_target));
  EXPECT_TRUE(export_settings_csv(file, scratch_->path() / "missing" / "settings.csv"));
  // The four files from before plus backup_dir.csv: neither failed export left a file, and
  // "missing" was not created.
  EXPECT_EQ(folder().size(), 5u);
}

}  // namespace
}  // namespace ondalink::db
