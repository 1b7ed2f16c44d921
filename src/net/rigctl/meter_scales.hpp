#pragma once

#include <cstdint>
#include <optional>

// The IC-7300's raw 0-255 readings in the units Hamlib reports them.
namespace ondalink::rigctl {

// dB relative to S9: 0 is S0 (-54 dB), 120 is S9, 241 is S9+60 dB; linear within each segment.
int strength_db(std::uint8_t raw);
// Fraction of full power: 0, 143 at half, 213 and above at full.
double power_fraction(std::uint8_t raw);
// Watts out of the IC-7300's 100: the power fraction's scale.
double power_watts(std::uint8_t raw);
// The power amplifier's supply: 0 V at 0, 10 V at 13, 16 V at 241 and above.
double drain_volts(std::uint8_t raw);
// Its drain current: 0 A at 0, 10 A at 97, 15 A at 146, 25 A at 241 and above.
double drain_amperes(std::uint8_t raw);
// 1.0 at 0, 1.5 at 48, 2.0 at 80, 3.0 at 120, rising on the last segment's slope beyond.
double swr_ratio(std::uint8_t raw);
// 0 to 1 over raw 0 to 120, 1 above.
double alc_fraction(std::uint8_t raw);
// dB of compression: 0 at 0, 15 at 130, 30 at 241 and above.
double compression_db(std::uint8_t raw);

// A gain or a power level: raw 0-255 as 0.0-1.0 and back; outside 0-1 is nullopt.
double gain_fraction(std::uint8_t raw);
std::optional<std::uint8_t> gain_raw(double fraction);

}  // namespace ondalink::rigctl
