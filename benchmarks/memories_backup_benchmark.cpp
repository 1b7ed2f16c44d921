// The memories' CSV backup on 10 000 memories: the export, and the import with the
// replaced rows kept for its undo, each as the CSV window runs it on the interface
// thread (the memory list read again after the import).
#include <benchmark/benchmark.h>

#include <string>

#include "temporary_directory.hpp"
#include "database/csv_backup.hpp"
#include "database/database.hpp"
#include "database/memory_store.hpp"
#include "database/sqlite.hpp"

namespace ondalink {
namespace {

constexpr int kMemories = 10'000;

// A database holding 10 000 memories; false (the benchmark marked skipped) when it cannot.
bool fill(benchmark::State& state, const std::filesystem::path& file) {
  db::init_database(file);
  auto connection = db::open_database(file);
  if (!connection || !connection->execute("BEGIN")) {
    state.SkipWithError("no database");
    return false;
  }
  for (int i = 0; i < kMemories; ++i) {
    const std::string category = "Catégorie " + std::to_string(i % 40);
    const std::string name = "Mémoire " + std::to_string(i);
    const db::MemoryFields memory{category, name,
                                  1'800'000 + static_cast<std::uint64_t>(i) * 1000, Mode::Usb, i % 7 == 0, 1, 0};
    if (!db::insert_memory(*connection, memory)) {
      state.SkipWithError("insert failed");
      return false;
    }
  }
  if (!connection->execute("COMMIT")) {
    state.SkipWithError("commit failed");
    return false;
  }
  return true;
}

void BM_ExportMemoriesCsv(benchmark::State& state) {
  bench::TemporaryDirectory directory;
  if (!fill(state, directory.database())) return;
  for (auto _ : state) {
    if (db::export_memories_csv(directory.database(), directory.file("memories_backup.csv"))) {
      state.SkipWithError("export failed");
    }
  }
}
BENCHMARK(BM_ExportMemoriesCsv)->Unit(benchmark::kMillisecond);

void BM_ImportMemoriesCsv(benchmark::State& state) {
  bench::TemporaryDirectory directory;
  if (!fill(state, directory.database())) return;
  const auto backup = directory.file("memories_backup.csv");
  if (db::export_memories_csv(directory.database(), backup)) {
    state.SkipWithError("export failed");
    return;
  }
  for (auto _ : state) {
    const db::ImportOutcome outcome = db::restore_memories_csv(directory.database(), backup);
    // The built-in memories the new database received come too.
    if (outcome.failure || outcome.stored < kMemories) state.SkipWithError("import failed");
    benchmark::DoNotOptimize(db::init_database(directory.database()));
  }
}
BENCHMARK(BM_ImportMemoriesCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ondalink
