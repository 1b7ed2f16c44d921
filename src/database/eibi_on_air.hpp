#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace ondalink::db {

enum class OnAir : std::uint8_t { No, Yes, Unknown };

// Whether a broadcast is on the air at a UTC instant (seconds since 1970), from its hour
// window "HHMM-HHMM" (both ends included; an end before the start passes midnight),
// its days ("" = every day) and its first and last dates ("DDMM", "" = no bound).
//
// The window reads as is_on_air reads it. Days are named (Mo Tu We Th Fr Sa Su) or
// numbered (1 = Monday ... 7 = Sunday), alone, concatenated ("SaSu", "1245"), in comma
// lists ("Tu,Fr") or ranges, which may wrap over the week ("We-Mo"); "1.Sa" is the
// first Saturday of the month, "5Apr" one date. Days and dates apply to the day the
// window started on. A date range whose first date is after its last one wraps over
// the new year; a trailing "[MMYY]" (when the broadcast was last heard) is no bound.
// Days or dates in any other form ("irr", "Tests", ...) give Unknown unless the
// window, the days or the dates already rule the instant out.
OnAir on_air_at(std::string_view time, std::string_view days, std::string_view start_date,
                std::string_view stop_date, std::int64_t utc_seconds);

// One airing of a broadcast, in UTC seconds since 1970: from the start of its hour
// window to its end (the next day's when the window passes midnight).
struct Airing {
  std::int64_t start = 0;
  std::int64_t end = 0;
  bool operator==(const Airing&) const = default;
};

// The first airing that starts after `after` and no later than `latest`, on a day its
// days and dates allow, as on_air_at reads them. Nothing when there is none, when the
// window is not two clock times ("HHMM-HHMM", the end may be 2400) of some length, or
// when the days or dates cannot tell ("irr", "Test"...): a recording is never promised
// on a guess.
std::optional<Airing> next_airing(std::string_view time, std::string_view days, std::string_view start_date,
                                  std::string_view stop_date, std::int64_t after, std::int64_t latest);

}  // namespace ondalink::db
