/*
 * Looks up schedule rows in the eibi table by frequency window or by station name. Each lookup
 * opens its own connection, prepares one of three fixed queries, binds its values and hands the
 * statement to read_rows, which decodes row by row. The queries take their column list from
 * kEibiColumns, whose order decode_eibi_row relies on. The on-air test uses no database and defers
 * to on_air_at.
 */
#include "database/eibi_store.hpp"

#include <limits>

#include "database/database.hpp"
#include "database/eibi_on_air.hpp"
#include "database/number_text.hpp"
#include "database/text_encoding.hpp"

namespace ondalink::db {

namespace {

// The 50 here and in kSelectName is kSearchLimit written out in the SQL, so the three must change
// together.
const std::string kSelectRange = "SELECT " + std::string(kEibiColumns) +
                                 " FROM eibi WHERE frequency >= ?1 AND frequency <= ?2 ORDER BY frequency ASC LIMIT 50";
const std::string kSelectName =
    "SELECT " + std::string(kEibiColumns) + " FROM eibi WHERE station LIKE ?1 ORDER BY frequency ASC LIMIT 50";
// Same window as kSelectRange but without a limit, since its callers want every broadcast in the
// range.
const std::string kSelectProbable =
    "SELECT " + std::string(kEibiColumns) + " FROM eibi WHERE frequency >= ?1 AND frequency <= ?2 ORDER BY frequency ASC";

constexpr std::uint64_t kAroundTunedHz = 100'000;
constexpr std::uint64_t kAroundTypedHz = 10'000;
constexpr std::uint64_t kProbableHz = 2'000;

struct FrequencyWindow {
  std::uint64_t low;
  std::uint64_t high;
};

// Stops at 0 and at the largest value instead of wrapping round, which would turn the window
// inside out. A centre of 1500 with a half width of 2000 gives 0 to 3500.
FrequencyWindow window_around(std::uint64_t centre, std::uint64_t half_width) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  return {centre < half_width ? 0 : centre - half_width,
          centre > kMax - half_width ? kMax : centre + half_width};
}

std::vector<EibiEntry> read_rows(Statement& statement) {
  std::vector<EibiEntry> rows;
  while (statement.step() == Statement::Step::Row) {
    // A row that does not decode is skipped and the rest are kept. SQL has already counted it
    // towards the limit, so a search can return fewer than 50 entries while more rows match.
    if (auto entry = decode_eibi_row(statement)) rows.push_back(std::move(*entry));
  }
  return rows;
}

// A bound beyond SQLite's integers cannot be bound: the query is then not run.
std::vector<EibiEntry> select_window(const std::filesystem::path& file, std::string_view sql,
                                     FrequencyWindow window) {
  auto connection = open_database(file);
  if (!connection) return {};
  auto statement = connection->prepare(sql);
  if (!statement) return {};
  if (!statement->bind_unsigned(1, window.low) || !statement->bind_unsigned(2, window.high)) return {};
  return read_rows(*statement);
}

std::vector<EibiEntry> select_by_name(const std::filesystem::path& file, std::string_view text) {
  auto connection = open_database(file);
  if (!connection) return {};
  auto statement = connection->prepare(kSelectName);
  if (!statement) return {};
  std::string pattern;
  pattern.reserve(text.size() + 2);
  // The % on both sides lets the text match anywhere in the station name. It is bound, not joined
  // into the SQL, so a quote in it stays an ordinary character.
  pattern.append("%").append(text).append("%");
  if (!statement->bind(1, pattern)) return {};
  return read_rows(*statement);
}

}  // namespace

std::vector<EibiEntry> search_eibi(const std::filesystem::path& file, std::string_view text,
                                   std::uint64_t frequency) {
  if (trim_white_space(text).empty()) {
    return select_window(file, kSelectRange, window_around(frequency, kAroundTunedHz));
  }
  // The tuned frequency plays no part once a number is typed: "6070" searches 6,060,000 to
  // 6,080,000 Hz.
  if (const auto khz = parse_decimal_number(text)) {
    return select_window(file, kSelectRange, window_around(khz_to_hz(*khz), kAroundTypedHz));
  }
  return select_by_name(file, text);
}

std::vector<EibiEntry> find_probable_stations(const std::filesystem::path& file, std::uint64_t frequency) {
  return select_window(file, kSelectProbable, window_around(frequency, kProbableHz));
}

std::vector<EibiEntry> find_stations_between(const std::filesystem::path& file, std::uint64_t low,
                                             std::uint64_t high) {
  return select_window(file, kSelectProbable, {low, high});
}

bool is_on_air(std::string_view time, int hour, int minute) {
  // Any day will do: without days or dates only the hour window counts.
  const std::int64_t seconds_of_day = (std::int64_t{hour} * 60 + minute) * 60;
  // 18:30 becomes 66,600 seconds, which on_air_at turns back into 1830 to compare with the window.
  return on_air_at(time, "", "", "", seconds_of_day) == OnAir::Yes;
}

std::optional<EibiEntry> decode_eibi_row(const Statement& row) {
  // The lower bound of 0 is what makes the later cast to unsigned keep the value.
  const auto frequency = row.integer_in(0, 0, std::numeric_limits<std::int64_t>::max());
  auto station = row.text(1);
  auto time = row.text(2);
  auto language = row.text(3);
  auto target = row.text(4);
  auto days = row.text(5);
  auto start_date = row.text(6);
  auto stop_date = row.text(7);
  if (!frequency || !station || !time || !language || !target || !days || !start_date || !stop_date) {
    return std::nullopt;
  }
  return EibiEntry{static_cast<std::uint64_t>(*frequency), std::move(*station), std::move(*time),
                   std::move(*language),  std::move(*target),  std::move(*days),
                   std::move(*start_date), std::move(*stop_date)};
}

}  // namespace ondalink::db
