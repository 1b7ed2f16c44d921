/*
 * Reads a schedule file once into a list of broadcasts, then picks from that list the ones on the
 * air at a given moment. load() reads, decodes and parses the file and keeps each row's frequency,
 * times and dates. on_air_at() tests them again at every call and turns the matches into scope
 * carriers, so it depends only on the loaded list and the time passed in.
 */
#include "schedule_carriers.hpp"

#include <functional>

#include "database/eibi_import.hpp"
#include "database/eibi_on_air.hpp"
#include "database/text_encoding.hpp"
#include "database/whole_file.hpp"

namespace ondalink::sim {

namespace {

// Broadcasters fill about ±4.5 kHz around their carrier.
constexpr std::uint32_t kBroadcastHalfWidth = 4'500;

}  // namespace

std::optional<ScheduleCarriers> ScheduleCarriers::load(const std::filesystem::path& file, std::string& error) {
  auto bytes = db::read_whole_file(file);
  if (!bytes) {
    error = bytes.error().message;
    return std::nullopt;
  }
  const std::string text = db::decode_schedule_text(std::move(*bytes));
  ScheduleCarriers carriers;
  for (const db::ScheduleRow& row : db::parse_schedule(text)) {
    // Each station as strong as its name makes it, the same from one run to the next.
    const auto strength = static_cast<std::uint8_t>(45 + std::hash<std::string_view>{}(row.station) % 70);
    // The fields are copied into strings of their own because text ends with this call. The
    // strength lies between 45 and 114 (45 plus a remainder of 0 to 69), so it fits its byte.
    carriers.broadcasts_.push_back({row.frequency, std::string(row.time), std::string(row.days),
                                    std::string(row.start_date), std::string(row.stop_date), strength});
  }
  if (carriers.broadcasts_.empty()) {
    error = file.string() + " holds no broadcast";
    return std::nullopt;
  }
  return carriers;
}

std::vector<SimScope::Carrier> ScheduleCarriers::on_air_at(std::int64_t utc_seconds) const {
  std::vector<SimScope::Carrier> on_air;
  for (const Broadcast& b : broadcasts_) {
    // Any result other than Yes leaves the broadcast out.
    if (db::on_air_at(b.time, b.days, b.start_date, b.stop_date, utc_seconds) == db::OnAir::Yes) {
      on_air.push_back({b.hz, b.strength, kBroadcastHalfWidth});
    }
  }
  return on_air;
}

}  // namespace ondalink::sim
