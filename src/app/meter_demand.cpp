/*
 * Takes each changed client read count as a fresh meter read, which keeps demand up for
 * kClientMeterInterest from then.
 */
#include "app/meter_demand.hpp"

namespace ondalink {

void MeterDemand::take_client_reads(std::uint64_t client_reads, SteadyTime now) {
  if (client_reads == reads_seen_) return;
  reads_seen_ = client_reads;
  last_read_ = now;
}

std::optional<SteadyTime> MeterDemand::clients_quiet_at() const {
  if (!last_read_) return std::nullopt;
  return *last_read_ + kClientMeterInterest;
}

}  // namespace ondalink
