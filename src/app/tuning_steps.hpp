#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondalink {

// The tuning steps offered, smallest first.
inline constexpr std::uint64_t kTuningSteps[] = {1, 10, 100, 1'000, 10'000, 100'000, 1'000'000};

// "1 Hz" … "1 MHz", or "Custom" for any other step.
std::string_view step_name(std::uint64_t step);
std::optional<std::uint64_t> next_larger_step(std::uint64_t step);
std::optional<std::uint64_t> next_smaller_step(std::uint64_t step);

// The frequency in hertz, at least 8 digits with leading zeros, with a point
// before the third and the sixth character: 7 100 000 Hz reads 07.100.000.
std::string dotted_frequency(std::uint64_t hz);
// MHz with three decimals, at least six characters: 05.975, 14.074, 145.000.
std::string mhz_text(std::uint64_t hz);

// The digits the display shows: at least 8, leading zeros.
std::string frequency_digits(std::uint64_t hz);

// Which display digit marks the step, counted from the left of `digit_count`
// digits (with eight, 0 is the 10 MHz digit and 7 the hertz):
// digit_count - 1 - round(log10(step)); none when that falls outside the display.
std::optional<int> step_digit(std::uint64_t step, int digit_count = 8);
// The step a click on display digit `position` selects: the value of that digit's place.
std::optional<std::uint64_t> step_of_digit(int position, int digit_count = 8);

}  // namespace ondalink
