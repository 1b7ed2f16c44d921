// The schedule download, the memory form and the CSV imports at once, for many rounds, on
// one real file, each on a thread and connections of its own as in the program, while a
// reader looks at what the window would show.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <latch>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/channel.hpp"
#include "database/csv_backup.hpp"
#include "database/eibi_download.hpp"
#include "database/eibi_store.hpp"
#include "database/memory_store.hpp"
#include "database_fixture.hpp"
#include "support/http_test_server.hpp"

namespace ondalink::db {
namespace {

using namespace std::chrono;

constexpr int kImportRounds = 30;  // of each import
constexpr int kEditsAfterImports = 10;
constexpr int kBusyRetries = 20;
// Far beyond the slowest sanitised run; a thread still busy then is taken as hung.
constexpr auto kWatchdog = 240s;

// Both schedules lie on one frequency, so that one query of the window reads either whole.
constexpr std::uint64_t kScheduleHz = 6'000'000;
constexpr std::size_t kDownloadedRows = 400;
constexpr std::size_t kRestoredRows = 300;
constexpr std::string_view kDownloadedStation = "Álpha ";
constexpr std::string_view kRestoredStation = "Bravo ";
constexpr std::size_t kBackupRows[] = {30, 40};
constexpr std::string_view kBackupNames[] = {"X ", "Y "};
constexpr std::string_view kEditCategory = "Edit";

// As the server sends it: Windows-1252, CR LF, kHz.
std::string downloaded_schedule() {
  std::string text = "kHz:75;Time(UTC):93;Days:59;ITU:49;Station:201;Lng:49;Target:62;Remarks:135;P:35;Start:60;Stop:60;\r\n";
  for (std::size_t i = 0; i < kDownloadedRows; ++i) {
    text += "6000;0000-2400;;D;\xC1lpha " + std::to_string(i) + ";E;Eu;;1;;\r\n";
  }
  return text;
}

std::string restored_schedule() {
  std::string text = "frequency;station;time;language;target;days;start_date;stop_date\n";
  for (std::size_t i = 0; i < kRestoredRows; ++i) {
    text += "6000000;" + std::string(kRestoredStation) + std::to_string(i) + ";0000-2400;E;Eu;;;\n";
  }
  return text;
}

std::string memories_backup(std::size_t which) {
  std::string text = "category;name;frequency;mode;is_data;filter;preamp\n";
  for (std::size_t i = 0; i < kBackupRows[which]; ++i) {
    text += "Import;" + std::string(kBackupNames[which]) + std::to_string(i) + ";" +
            std::to_string(3'500'000 + i * 1000) + ";LSB;0;1;0\n";
  }
  return text;
}

// Whether the names are exactly prefix 0 … count - 1, each once.
bool exactly(const std::vector<std::string>& names, std::string_view prefix, std::size_t count) {
  const std::set<std::string> distinct(names.begin(), names.end());
  if (names.size() != count || distinct.size() != count) return false;
  for (std::size_t i = 0; i < count; ++i) {
    if (!distinct.contains(std::string(prefix) + std::to_string(i))) return false;
  }
  return true;
}

enum class Seen { Downloaded, Restored, Neither };

// The schedule as the window's list of probable stations reads it.
Seen schedule_seen(const std::filesystem::path& file) {
  std::vector<std::string> stations;
  for (EibiEntry& entry : find_probable_stations(file, kScheduleHz)) stations.push_back(std::move(entry.station));
  if (exactly(stations, kDownloadedStation, kDownloadedRows)) return Seen::Downloaded;
  if (exactly(stations, kRestoredStation, kRestoredRows)) return Seen::Restored;
  return Seen::Neither;
}

// Which memories backup the imported memories are, wholly; nothing for a mix.
std::optional<std::size_t> backup_seen(const std::vector<MemoryEntry>& memories) {
  std::vector<std::string> names;
  for (const MemoryEntry& memory : memories) {
    if (memory.category == "Import") names.push_back(memory.name);
  }
  for (std::size_t which = 0; which < 2; ++which) {
    if (exactly(names, kBackupNames[which], kBackupRows[which])) return which;
  }
  return std::nullopt;
}

bool is_busy(const Error& error) { return error.code == SQLITE_BUSY || error.code == SQLITE_LOCKED; }
bool is_busy(std::string_view failure) {
  return failure.find("locked") != std::string_view::npos || failure.find("busy") != std::string_view::npos;
}

// What the threads met that they should not have; looked at once they are all done.
class Problems {
 public:
  void add(std::string what) {
    const std::lock_guard lock(mutex_);
    if (list_.size() < 20) list_.push_back(std::move(what));
  }
  std::vector<std::string> list() const {
    const std::lock_guard lock(mutex_);
    return list_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> list_;
};

// A memory the form wrote, as the editing thread last left it.
struct Edited {
  std::string name;
  std::int32_t id = 0;
  std::uint64_t frequency = 0;
  bool deleted = false;  // by the form, or by an import replacing the table
  int imports_before = 0;  // memory imports completed when its last write began
};

class StorageUnderConcurrency : public test_support::DatabaseFile {
 protected:
  void SetUp() override {
    DatabaseFile::SetUp();
    init_database(file);
    for (std::size_t which = 0; which < 2; ++which) {
      backups[which] = scratch_->path() / ("memories_" + std::to_string(which) + ".csv");
      std::ofstream(backups[which], std::ios::binary) << memories_backup(which);
    }
    schedule_backup = scratch_->path() / "eibi_backup.csv";
    std::ofstream(schedule_backup, std::ios::binary) << restored_schedule();
    ASSERT_EQ(import_memories_csv(file, backups[0]), std::nullopt);
    ASSERT_EQ(import_eibi_csv(file, schedule_backup), std::nullopt);

    auto started = test_support::HttpTestServer::start(
        {{"/dx/sked-b26.csv", test_support::HttpReply{200, downloaded_schedule()}}});
    ASSERT_TRUE(started) << started.error().message;
    server = std::move(*started);
    options.date = sys_days{2026y / December / 15};
    options.limits.connect_timeout = 10s;
    options.limits.stall_timeout = 10s;
  }

  // An import tried again while the file is busy, as the operator would press the button again.
  BackupFailure import_retrying(BackupFailure (*import)(const std::filesystem::path&, const std::filesystem::path&),
                                const std::filesystem::path& csv) {
    for (int attempt = 0;; ++attempt) {
      BackupFailure failure = import(file, csv);
      if (!failure || !is_busy(*failure) || attempt == kBusyRetries) return failure;
      ++retries;
    }
  }

  template <class Write>
  Result<int> write_retrying(Write write) {
    for (int attempt = 0;; ++attempt) {
      Result<int> written = write();
      if (written || !is_busy(written.error()) || attempt == kBusyRetries) return written;
      ++retries;
    }
  }

  void download_rounds() {
    const EibiServer server_address = *EibiServer::parse(server->address());
    const std::string success = "Succès ! " + std::to_string(kDownloadedRows) + " stations enregistrées.";
    for (int round = 0; round < kImportRounds; ++round) {
      for (int attempt = 0;; ++attempt) {
        auto [status, receiver] = make_channel<std::string>();
        run_eibi_download(file, server_address, status, {}, options);
        std::string last;
        while (auto text = receiver.try_receive()) last = std::move(*text);
        if (last == success) break;
        const bool busy = last == "Erreur : memories.db verrouillé." || last == "Erreur de transaction SQLite.";
        if (!busy || attempt == kBusyRetries) {
          problems.add("download: " + last);
          break;
        }
        ++retries;
      }
    }
  }

  void schedule_import_rounds() {
    for (int round = 0; round < kImportRounds; ++round) {
      if (auto failure = import_retrying(import_eibi_csv, schedule_backup)) problems.add("schedule import: " + *failure);
    }
  }

  void memories_import_rounds() {
    for (int round = 0; round < kImportRounds; ++round) {
      ++imports_started;
      if (auto failure = import_retrying(import_memories_csv, backups[round % 2])) {
        problems.add("memories import: " + *failure);
      }
      ++imports_completed;
    }
  }

  // The memory form: save a new memory, find it in the reloaded list, change it, and
  // delete every third one. A memory missing, or a write that changed no row, is only
  // allowed when a memories import ran in between and replaced the table.
  void edit_rounds() {
    for (int round = 0; edits_after_imports < kEditsAfterImports; ++round) {
      if (imports_completed == kImportRounds) ++edits_after_imports;
      Edited& memory = edited.emplace_back();
      memory.name = "E " + std::to_string(edited.size());
      memory.frequency = 7'000'000 + edited.size();
      memory.imports_before = imports_completed;
      const auto inserted = write_retrying([&] { return insert_memory(file, fields(memory)); });
      if (!inserted || *inserted != 1) {
        problems.add("saving " + memory.name + (inserted ? " changed no row" : ": " + inserted.error().message));
        memory.deleted = true;
        continue;
      }
      const std::vector<MemoryEntry> list = init_database(file);
      const auto found = std::find_if(list.begin(), list.end(), [&](const auto& m) { return m.name == memory.name; });
      if (!replaced_since(memory.imports_before, found != list.end(), memory.name + " vanished after saving")) {
        continue;
      }
      memory.id = found->id;

      const int imports_before_update = imports_completed;
      memory.frequency += 500;
      const auto updated = write_retrying([&] { return update_memory(file, memory.id, fields(memory)); });
      if (!updated) {
        problems.add("changing " + memory.name + ": " + updated.error().message);
      } else if (replaced_since(imports_before_update, *updated == 1, memory.name + " vanished before its change")) {
        memory.imports_before = imports_before_update;
      } else {
        continue;
      }

      if (round % 3 == 0) {
        const auto deleted = write_retrying([&] { return delete_memory(file, memory.id); });
        if (!deleted) problems.add("deleting " + memory.name + ": " + deleted.error().message);
        memory.deleted = true;
        init_database(file);
      }
    }
  }

  // Whether the memory is still there; when it is not, whether an import started after
  // `imports_before` had completed could have replaced it (else the memory was lost).
  bool replaced_since(int imports_before, bool present, const std::string& lost) {
    if (present) return true;
    if (imports_started <= imports_before) problems.add(lost);
    edited.back().deleted = true;
    return false;
  }

  static MemoryFields fields(const Edited& memory) {
    return MemoryFields{kEditCategory, memory.name, memory.frequency, Mode::Usb, false, 1, 0};
  }

  void read_rounds() {
    while (writers_running > 0) {
      const Seen schedule = schedule_seen(file);
      if (schedule == Seen::Neither) problems.add("a read saw neither schedule whole");
      saw_downloaded |= schedule == Seen::Downloaded;
      saw_restored |= schedule == Seen::Restored;
      if (!backup_seen(load_memories(file))) problems.add("a read saw the imported memories mixed");
      ++reads;
    }
  }

  std::string integrity() {
    auto connection = Connection::open(file);
    if (!connection) return connection.error().message;
    auto check = connection->prepare("PRAGMA integrity_check");
    if (!check || check->step() != Statement::Step::Row) return "integrity_check did not run";
    return check->text(0).value_or("no text");
  }

  std::filesystem::path backups[2];
  std::filesystem::path schedule_backup;
  std::unique_ptr<test_support::HttpTestServer> server;
  EibiDownloadOptions options;

  Problems problems;
  std::atomic<int> retries{0};
  std::atomic<int> imports_started{0};
  std::atomic<int> imports_completed{0};
  std::atomic<int> writers_running{0};
  std::vector<Edited> edited;  // the editing thread's alone until it is joined
  int edits_after_imports = 0;
  int reads = 0;
  bool saw_downloaded = false;
  bool saw_restored = false;
};

TEST_F(StorageUnderConcurrency, NothingHangsNoMemoryIsLostAndEveryReadSeesOneWholeSchedule) {
  const std::vector<std::function<void()>> writers = {
      [this] { download_rounds(); }, [this] { schedule_import_rounds(); }, [this] { memories_import_rounds(); },
      [this] { edit_rounds(); }};
  writers_running = static_cast<int>(writers.size());
  std::atomic<int> finished{0};
  std::latch start(static_cast<std::ptrdiff_t>(writers.size()) + 1);
  {
    std::vector<std::jthread> threads;
    for (const auto& writer : writers) {
      threads.emplace_back([&] {
        start.arrive_and_wait();
        writer();
        --writers_running;
        ++finished;
      });
    }
    threads.emplace_back([&] {
      start.arrive_and_wait();
      read_rounds();
      ++finished;
    });

    const auto deadline = steady_clock::now() + kWatchdog;
    while (finished < static_cast<int>(threads.size())) {
      if (steady_clock::now() > deadline) {
        // A hung thread cannot be joined: end the test here rather than wait for ever.
        std::fprintf(stderr, "%d of %zu threads still running after %lld s: deadlock\n",
                     static_cast<int>(threads.size()) - finished.load(), threads.size(),
                     static_cast<long long>(kWatchdog.count()));
        std::abort();
      }
      std::this_thread::sleep_for(50ms);
    }
  }

  EXPECT_TRUE(problems.list().empty()) << testing::PrintToString(problems.list());
  EXPECT_EQ(integrity(), "ok");
  EXPECT_TRUE(saw_downloaded && saw_restored) << "the reader never saw the schedules take turns";
  EXPECT_NE(schedule_seen(file), Seen::Neither);

  const std::vector<MemoryEntry> memories = load_memories(file);
  EXPECT_EQ(backup_seen(memories), std::optional<std::size_t>((kImportRounds - 1) % 2))
      << "the last memories import holds the table";
  // Every memory the form kept and last wrote once the imports were over is there as written;
  // none that it deleted, or that an import replaced, is.
  std::map<std::string, std::uint64_t> kept;
  for (const MemoryEntry& memory : memories) {
    if (memory.category == kEditCategory) kept[memory.name] = memory.frequency;
  }
  for (const Edited& memory : edited) {
    const auto found = kept.find(memory.name);
    if (memory.deleted) {
      EXPECT_EQ(found, kept.end()) << memory.name << " was deleted";
    } else if (found != kept.end()) {
      EXPECT_EQ(found->second, memory.frequency) << memory.name;
    } else {
      EXPECT_LT(memory.imports_before, kImportRounds) << memory.name << " was lost";
    }
  }
  RecordProperty("reads", reads);
  RecordProperty("busy_retries", retries.load());
}

}  // namespace
}  // namespace ondalink::db
