// Storage operations on a real file in a temporary directory.
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>

#include "temporary_directory.hpp"
#include "database/database.hpp"
#include "database/settings_store.hpp"
#include "app/settings.hpp"

namespace ondalink {
namespace {

using TemporaryDatabase = bench::TemporaryDirectory;

void BM_InitDatabaseOnExistingFile(benchmark::State& state) {
  TemporaryDatabase database;
  // This untimed first call creates the file, so each timed call below finds a database already
  // set up.
  db::init_database(database.database());
  for (auto _ : state) benchmark::DoNotOptimize(db::init_database(database.database()));
}
BENCHMARK(BM_InitDatabaseOnExistingFile)->Unit(benchmark::kMicrosecond);

void BM_LoadThousandMemories(benchmark::State& state) {
  TemporaryDatabase database;
  db::init_database(database.database());
  {
    // The connection lives only in this block, so it is gone before the timed loads start.
    auto connection = db::open_database(database.database());
    // One transaction holds all the inserts, which spares the setup a commit per row.
    connection->execute("BEGIN");
    // The check for 1000 below counts on init_database leaving 23 memories in a new file: 23 + 977
    // = 1000. If that number changes, this one must follow.
    for (int i = 0; i < 1000 - 23; ++i) {
      const std::string category = "Catégorie " + std::to_string(i % 12);
      const std::string name = "Mémoire " + std::to_string(i);
      db::insert_memory(*connection, db::MemoryFields{category, name, 1'800'000u + static_cast<std::uint64_t>(i) * 7'000,
                                                      Mode::Usb, false, 1, 0});
    }
    connection->execute("COMMIT");
  }
  for (auto _ : state) {
    const auto memories = db::load_memories(database.database());
    if (memories.size() != 1000) state.SkipWithError("expected 1000 memories");
    benchmark::DoNotOptimize(memories);
  }
}
BENCHMARK(BM_LoadThousandMemories)->Unit(benchmark::kMicrosecond);

void BM_SaveSettings(benchmark::State& state) {
  TemporaryDatabase database;
  db::init_database(database.database());
  RadioState radio;
  for (auto _ : state) {
    // A new frequency each time makes the rows differ from those last saved, so no pass rewrites
    // identical settings.
    ++radio.frequency;
    // Building the rows from the radio state is timed along with the write.
    if (!db::write_settings(database.database(), settings_rows(radio))) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveSettings)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace ondalink
