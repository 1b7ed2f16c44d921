// The broadcast schedule: import, the lookups of a tuning step, and the CSV backup,
// on the real schedule file in a temporary database.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "temporary_directory.hpp"
#include "database/csv_backup.hpp"
#include "database/database.hpp"
#include "database/eibi_import.hpp"
#include "database/eibi_on_air.hpp"
#include "database/eibi_store.hpp"
#include "database/text_encoding.hpp"

namespace ondalink {
namespace {

constexpr std::size_t kScheduleLines = 9391;

// A database file with the schema ready, and room for a backup beside it.
class TemporaryDatabase {
 public:
  TemporaryDatabase() { db::init_database(file()); }
  std::filesystem::path file() const { return directory_.database(); }
  std::filesystem::path backup() const { return directory_.file("eibi_backup.csv"); }

 private:
  bench::TemporaryDirectory directory_;
};

// The real schedule file's bytes, as the server sends them; nothing when it is absent.
std::optional<std::string> schedule_body() {
  std::ifstream in(ONDALINK_EIBI_SAMPLE_FILE, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Imports the real schedule; false (with the benchmark marked skipped) when it cannot.
bool load_schedule(benchmark::State& state, const TemporaryDatabase& database) {
  const auto body = schedule_body();
  if (!body) {
    state.SkipWithError("no schedule file at " ONDALINK_EIBI_SAMPLE_FILE);
    return false;
  }
  const std::string text = db::decode_schedule_text(*body);
  const auto replaced = db::replace_schedule(database.file(), db::parse_schedule(text));
  if (!replaced.ok() || replaced.stored != kScheduleLines) {
    state.SkipWithError("the schedule did not import whole");
    return false;
  }
  return true;
}

// From the downloaded bytes in memory to the commit: decode, parse, replace the table.
void BM_ImportSchedule(benchmark::State& state) {
  const auto body = schedule_body();
  if (!body) {
    state.SkipWithError("no schedule file at " ONDALINK_EIBI_SAMPLE_FILE);
    return;
  }
  TemporaryDatabase database;
  for (auto _ : state) {
    const std::string text = db::decode_schedule_text(*body);
    const auto replaced = db::replace_schedule(database.file(), db::parse_schedule(text));
    if (!replaced.ok() || replaced.stored != kScheduleLines) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportSchedule)->Unit(benchmark::kMillisecond);

// 2026-03-29 23:30 UTC, a Sunday night at a season's change.
constexpr std::int64_t kMarchSunday2330 = 1'774'827'000;

// What one tuning step costs the side panel: the search list and the probable
// stations, each on its own connection. Argument 0: blank search text; 1: a name typed.
void BM_TuningStepLookups(benchmark::State& state) {
  TemporaryDatabase database;
  if (!load_schedule(state, database)) return;
  const std::string search_text = state.range(0) == 0 ? "" : "radio";
  std::uint64_t frequency = 5'900'000;
  for (auto _ : state) {
    frequency = frequency >= 15'800'000 ? 5'900'000 : frequency + 1'000;
    benchmark::DoNotOptimize(db::search_eibi(database.file(), search_text, frequency));
    const auto probable = db::find_probable_stations(database.file(), frequency);
    // The side panel's marks: one on-air decision per probable station.
    int on_air = 0;
    for (const EibiEntry& e : probable) {
      on_air += db::on_air_at(e.time, e.days, e.start_date, e.stop_date, kMarchSunday2330) == db::OnAir::Yes;
    }
    benchmark::DoNotOptimize(on_air);
  }
}
BENCHMARK(BM_TuningStepLookups)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_ExportScheduleCsv(benchmark::State& state) {
  TemporaryDatabase database;
  if (!load_schedule(state, database)) return;
  for (auto _ : state) {
    if (db::export_eibi_csv(database.file(), database.backup())) state.SkipWithError("export failed");
  }
}
BENCHMARK(BM_ExportScheduleCsv)->Unit(benchmark::kMillisecond);

void BM_ImportScheduleCsv(benchmark::State& state) {
  TemporaryDatabase database;
  if (!load_schedule(state, database)) return;
  if (db::export_eibi_csv(database.file(), database.backup())) {
    state.SkipWithError("export failed");
    return;
  }
  for (auto _ : state) {
    if (db::import_eibi_csv(database.file(), database.backup())) state.SkipWithError("import failed");
  }
}
BENCHMARK(BM_ImportScheduleCsv)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace ondalink
