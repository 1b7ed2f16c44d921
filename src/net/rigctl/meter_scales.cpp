/*
 * Converts raw 0-255 readings to the units clients see, by linear interpolation over small
 * calibration tables. Each meter function runs the shared interpolation on its own table, and
 * watts are derived from the power fraction so both follow one curve. SWR alone carries on past
 * its last point; the other meters level off there. Gains use no table and scale by 255 both ways.
 */
#include "net/rigctl/meter_scales.hpp"

#include <cmath>
#include <span>

namespace ondalink::rigctl {
namespace {

struct Point {
  double raw;
  double value;
};

// Piecewise linear through `points` (by rising raw); past the last point either the last
// value holds or the last segment's slope carries on.
double interpolate(std::span<const Point> points, std::uint8_t raw, bool extend_last_segment) {
  const double x = raw;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const Point& low = points[i - 1];
    const Point& high = points[i];
    const bool last = i + 1 == points.size();
    // No lower clamp is needed, as every table starts at raw 0. Power at raw 178 gives 0.5 + 35 *
    // 0.5 / 70 = 0.75; SWR at raw 160, past the table, gives 2.0 + 80 * 1.0 / 40 = 4.0.
    if (x <= high.raw || (last && extend_last_segment)) {
      return low.value + (x - low.raw) * (high.value - low.value) / (high.raw - low.raw);
    }
  }
  return points.back().value;
}

constexpr Point kStrength[] = {{0, -54}, {120, 0}, {241, 60}};
// The IC-7300's CI-V reference gives these points for each meter.
constexpr Point kPower[] = {{0, 0.0}, {143, 0.5}, {213, 1.0}};
constexpr Point kDrainVolts[] = {{0, 0.0}, {13, 10.0}, {241, 16.0}};
constexpr Point kDrainAmperes[] = {{0, 0.0}, {97, 10.0}, {146, 15.0}, {241, 25.0}};
constexpr double kRatedWatts = 100.0;
constexpr Point kSwr[] = {{0, 1.0}, {48, 1.5}, {80, 2.0}, {120, 3.0}};
constexpr Point kAlc[] = {{0, 0.0}, {120, 1.0}};
constexpr Point kCompression[] = {{0, 0.0}, {130, 15.0}, {241, 30.0}};

}  // namespace

int strength_db(std::uint8_t raw) { return static_cast<int>(std::lround(interpolate(kStrength, raw, false))); }
double power_fraction(std::uint8_t raw) { return interpolate(kPower, raw, false); }
double power_watts(std::uint8_t raw) { return power_fraction(raw) * kRatedWatts; }
double drain_volts(std::uint8_t raw) { return interpolate(kDrainVolts, raw, false); }
double drain_amperes(std::uint8_t raw) { return interpolate(kDrainAmperes, raw, false); }
double swr_ratio(std::uint8_t raw) { return interpolate(kSwr, raw, true); }
double alc_fraction(std::uint8_t raw) { return interpolate(kAlc, raw, false); }
double compression_db(std::uint8_t raw) { return interpolate(kCompression, raw, false); }

double gain_fraction(std::uint8_t raw) { return raw / 255.0; }

std::optional<std::uint8_t> gain_raw(double fraction) {
  // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
  if (!(fraction >= 0.0 && fraction <= 1.0)) return std::nullopt;
  // Rounds to nearest: 0.5 becomes 127.5, then 128.
  return static_cast<std::uint8_t>(std::lround(fraction * 255.0));
}

}  // namespace ondalink::rigctl
