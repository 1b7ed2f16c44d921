#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim_scope.hpp"

namespace ondalink::sim {

// The broadcasts of a schedule file (as the program downloads it), as carriers
// on the scope while they are on the air.
class ScheduleCarriers {
 public:
  // Nothing with `error` set when the file cannot be read or holds no broadcast.
  static std::optional<ScheduleCarriers> load(const std::filesystem::path& file, std::string& error);

  std::vector<SimScope::Carrier> on_air_at(std::int64_t utc_seconds) const;
  std::size_t size() const { return broadcasts_.size(); }

 private:
  struct Broadcast {
    std::uint64_t hz;
    std::string time, days, start_date, stop_date;
    std::uint8_t strength;
  };
  std::vector<Broadcast> broadcasts_;
};

}  // namespace ondalink::sim
