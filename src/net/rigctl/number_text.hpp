#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace ondalink::rigctl {

// A whole token as a finite decimal number ("7100000", "7.1e6", "-1", "0.5"); NaN, infinities,
// hexadecimal and trailing characters are refused.
std::optional<double> parse_real(std::string_view token);

// A whole token as a decimal integer that fits in a long long.
std::optional<long long> parse_integer(std::string_view token);

// "%f", as rigctld prints float values: 0.500000.
std::string format_real(double value);

}  // namespace ondalink::rigctl
