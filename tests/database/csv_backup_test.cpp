#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>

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
constexpr Import kImports[] = {import_settings_csv, import_memories_csv, import_eibi_csv};

class CsvBackup : public test_support::DatabaseFile {
 protected:
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
    csv = directory_->path() / "backup.csv";
  }
  void write_csv(const std::string& content) { std::ofstream(csv, std::ios::binary) << content; }
  std::vector<std::filesystem::path> folder() const {
    std::vector<std::filesystem::path> names;
    for (const auto& entry : std::filesystem::directory_iterator(directory_->path())) {
      names.push_back(entry.path().filename());
    }
    std::sort(names.begin(), names.end());
    return names;
  }

  std::filesystem::path csv;
};

TEST_F(CsvBackup, EveryTableComesBackAsItWasSaved) {
  sql("DELETE FROM memories");
  std::vector<EibiEntry> schedule;
  std::vector<SettingRow> settings;
  std::uint64_t hz = 1'000'000;
  for (const auto& text : kAwkward) {
    ASSERT_TRUE(insert_memory(file, MemoryFields{text, text, hz, Mode::Lsb, true, 3, 2}));
    ASSERT_TRUE(insert_memory(file, MemoryFields{"Club", text, hz + 1, Mode::Cw, false, 255, 0}));
    schedule.push_back(EibiEntry{hz, text, text, text, text, "", "", ""});
    settings.emplace_back("clé " + text, text);
    hz += 1000;
  }
  schedule.push_back(EibiEntry{9'223'372'036'854'775'807u, "top", "0000-2400", "E", "Eu", "", "", ""});
  test_support::add_eibi_rows(file, schedule);
  ASSERT_TRUE(write_settings(file, settings));

  const auto memories = memories_of(file);
  const auto stored_settings = read_settings(file);
  const auto memories_csv = directory_->path() / "memories_backup.csv";
  const auto settings_csv = directory_->path() / "settings_backup.csv";
  const auto eibi_csv = directory_->path() / "eibi_backup.csv";
  ASSERT_EQ(export_memories_csv(file, memories_csv), std::nullopt);
  ASSERT_EQ(export_settings_csv(file, settings_csv), std::nullopt);
  ASSERT_EQ(export_eibi_csv(file, eibi_csv), std::nullopt);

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
  ASSERT_TRUE(insert_memory(file, MemoryFields{"Club", "Essai; A", 7'100'000, Mode::Usb, false, 1, 0}));
  ASSERT_TRUE(insert_memory(file, MemoryFields{"Club", "Radio \"X\"", 3'650'000, Mode::Fm, true, 2, 1}));
  ASSERT_EQ(export_memories_csv(file, csv), std::nullopt);
  EXPECT_EQ(read_text_file(csv),
            "category;name;frequency;mode;is_data;filter;preamp\n"
            "Club;\"Radio \"\"X\"\"\";3650000;FM;1;2;1\n"
            "Club;\"Essai; A\";7100000;USB;0;1;0\n");

  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""},
                                     {9'420'000, "VoG", "2300-0100", "Gr", "Eu", "Sa", "2610", "0103"}});
  ASSERT_EQ(export_eibi_csv(file, csv), std::nullopt);
  // Days and dates come last, after the columns older backups have.
  EXPECT_EQ(read_text_file(csv),
            "frequency;station;time;language;target;days;start_date;stop_date\n"
            "6070000;Channel 292;0600-0700;E;WEu;;;\n"
            "9420000;VoG;2300-0100;Gr;Eu;Sa;2610;0103\n");

  ASSERT_TRUE(write_settings(file, {{"baud_rate", "9600"}, {"port_name", "/dev/tty;USB0"}}));
  ASSERT_EQ(export_settings_csv(file, csv), std::nullopt);
  EXPECT_EQ(read_text_file(csv), "key;value\nbaud_rate;9600\nport_name;\"/dev/tty;USB0\"\n");
}

TEST_F(CsvBackup, MemoryRecordsTakeDefaultsForWhatDoesNotRead) {
  write_csv("Club;header line that is data;1000;USB;0;1;0\n"
            "A;four fields;7100000;CW\n"
            "A;fraction;7.1;USB;0;1;0\n"
            "A;data 5;1000;LSB;5;2;1\n"
            "A;signs;+2000;USB;-1;+3;300\n"
            "A;unknown mode;3000;RTTY;1; 2;x;extra;fields\n"
            "A;beyond SQLite;9223372036854775808;USB\n"
            "A;three fields;1000\n"
            "\n");
  ASSERT_EQ(import_memories_csv(file, csv), std::nullopt);
  EXPECT_EQ(memories_of(file), (std::vector<Memory>{{"A", "fraction", 0, Mode::Usb, false, 1, 0},
                                                    {"A", "data 5", 1000, Mode::Lsb, false, 2, 1},
                                                    {"A", "signs", 2000, Mode::Usb, false, 3, 0},
                                                    {"A", "unknown mode", 3000, Mode::Am, true, 1, 0},
                                                    {"A", "four fields", 7'100'000, Mode::Cw, false, 1, 0}}));
  // Stored as read: the list reads 5 as data off and keeps the mode text.
  EXPECT_EQ(number("SELECT is_data FROM memories WHERE name = 'data 5'"), 5);
  EXPECT_EQ(number("SELECT is_data FROM memories WHERE name = 'signs'"), -1);
  EXPECT_EQ(number("SELECT COUNT(*) FROM memories WHERE mode = 'RTTY'"), 1);
}

TEST_F(CsvBackup, ScheduleRecordsHoldHertzAndNeedFiveFields) {
  write_csv("frequency;station;time;language;target\n"
            "6070;kHz would be wrong;0600-0700;E;WEu\n"
            "6070000;Channel 292;0600-0700;E;WEu;extra\n"
            "6.07;fraction;t;l;g\n"
            "1;four fields;t;l\n"
            "9223372036854775808;beyond SQLite;t;l;g\n");
  ASSERT_EQ(import_eibi_csv(file, csv), std::nullopt);
  EXPECT_EQ(eibi_table(file), (std::vector<EibiEntry>{{6070, "kHz would be wrong", "0600-0700", "E", "WEu", "", "", ""},
                                                       {6'070'000, "Channel 292", "0600-0700", "E", "WEu", "extra", "", ""},
                                                       {0, "fraction", "t", "l", "g", "", "", ""}}));
}

TEST_F(CsvBackup, AHeaderAloneEmptiesTheTable) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  write_csv("frequency;station;time;language;target\n");
  ASSERT_EQ(import_eibi_csv(file, csv), std::nullopt);
  EXPECT_TRUE(eibi_table(file).empty());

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
  for (const Import import : kImports) {
    EXPECT_EQ(import(file, csv), csv.string() + ": guillemet non fermé (ligne 3)");
  }
  EXPECT_EQ(tables_of(file), before);
}

TEST_F(CsvBackup, OnlyRegularFilesAreReadAndNothingWaitsOnAFifo) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  ASSERT_TRUE(write_settings(file, {{"kept", "old"}}));
  const Tables before = tables_of(file);
  const auto fifo = directory_->path() / "pipe.csv";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);

  // /dev/zero last: a check that let devices through fails on the first two and
  // stops the test before it reads without end.
  const std::filesystem::path paths[] = {fifo, "/dev/null", "/dev/zero"};
  for (const auto& path : paths) {
    for (const Import import : kImports) {
      SCOPED_TRACE(path);
      auto pending = std::async(std::launch::async, import, file, path);
      const bool in_time = pending.wait_for(10s) == std::future_status::ready;
      if (!in_time) {
        // Nobody writes to the FIFO: a writer that comes and goes ends an open or a
        // read blocked on it, so the test fails instead of hanging.
        const UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
      }
      const BackupFailure error = pending.get();
      ASSERT_TRUE(in_time) << "the import waited on the file";
      ASSERT_EQ(error, path.string() + ": pas un fichier ordinaire");
    }
  }
  EXPECT_EQ(tables_of(file), before);
}

TEST_F(CsvBackup, SettingsAreStoredOneByOneOverTheStoredValues) {
  ASSERT_TRUE(write_settings(file, {{"kept", "old"}, {"baud_rate", "19200"}}));
  write_csv("key;value\nbaud_rate; 9600\nmode;USB;ignored\nalone\nmode;LSB\n");
  ASSERT_EQ(import_settings_csv(file, csv), std::nullopt);
  ASSERT_EQ(import_settings_csv(file, csv), std::nullopt);
  EXPECT_EQ(read_settings(file), (std::map<std::string, std::string>{
                                     {"baud_rate", " 9600"}, {"kept", "old"}, {"mode", "LSB"}}));
}

TEST_F(CsvBackup, UnreadableBackupsAreRefusedAndChangeNothing) {
  test_support::add_eibi_rows(file, {{6'070'000, "Channel 292", "0600-0700", "E", "WEu", "", "", ""}});
  const auto memories = memories_of(file);
  const auto missing = directory_->path() / "absent.csv";
  for (const Import import : kImports) {
    const auto error = import(file, missing);
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("absent.csv"), std::string::npos) << *error;
  }
  write_csv("header\nA;R\xE1" "dio;1000;USB\n");
  for (const Import import : kImports) {
    EXPECT_TRUE(import(file, csv)) << "not UTF-8";
  }
  EXPECT_TRUE(import_memories_csv(file, directory_->path()));
  EXPECT_EQ(memories_of(file), memories);
  EXPECT_EQ(eibi_table(file).size(), 1u);
  EXPECT_TRUE(read_settings(file).empty());
}

TEST_F(CsvBackup, ADatabaseThatCannotBeOpenedFailsTheScheduleExportBeforeTheFile) {
  const auto unopenable = directory_->path() / "missing" / "memories.db";
  EXPECT_TRUE(export_eibi_csv(unopenable, csv));
  EXPECT_FALSE(std::filesystem::exists(csv));
  EXPECT_TRUE(import_memories_csv(unopenable, csv)) << "no backup file either";
  // The other two exports save what they could read: nothing.
  ASSERT_EQ(export_memories_csv(unopenable, csv), std::nullopt);
  EXPECT_EQ(read_text_file(csv), "category;name;frequency;mode;is_data;filter;preamp\n");
}

// Lowers the size a file of this process may reach, and makes writing beyond it an
// error (EFBIG) instead of a signal; both come back when it goes.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved_);
    previous_handler_ = signal(SIGXFSZ, SIG_IGN);
    rlimit lowered = saved_;
    lowered.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lowered);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved_);
    signal(SIGXFSZ, previous_handler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  rlimit saved_{};
  sighandler_t previous_handler_;
};

TEST_F(CsvBackup, AFailedExportLeavesThePreviousBackupWhole) {
  std::vector<EibiEntry> schedule;
  for (std::uint64_t i = 0; i < 3000; ++i) schedule.push_back({6'000'000 + i, "Station", "0000-2400", "E", "Eu", "", "", ""});
  test_support::add_eibi_rows(file, schedule);
  const std::string previous = "frequency;station;time;language;target\n6070000;Channel 292;0600-0700;E;WEu\n";
  write_csv(previous);
  // The reader keeps the database's shared-memory file in place, so only the backup grows.
  auto reader = open_database(file);
  ASSERT_TRUE(reader);
  BackupFailure failed;
  {
    const FileSizeLimit limit(64 * 1024);
    failed = export_eibi_csv(file, csv);
  }
  ASSERT_TRUE(failed) << "the export needs about 100 kB";
  EXPECT_NE(failed->find("backup.csv"), std::string::npos) << *failed;
  EXPECT_EQ(read_text_file(csv), previous);
  EXPECT_EQ(folder(), (std::vector<std::filesystem::path>{"backup.csv", "memories.db", "memories.db-shm",
                                                          "memories.db-wal"}))
      << "no partial file left behind";

  const auto directory_target = directory_->subdirectory("backup_dir.csv");
  EXPECT_TRUE(export_settings_csv(file, directory_target));
  EXPECT_TRUE(std::filesystem::is_directory(directory_target));
  EXPECT_TRUE(export_settings_csv(file, directory_->path() / "missing" / "settings.csv"));
  EXPECT_EQ(folder().size(), 5u);
}

}  // namespace
}  // namespace ondalink::db
