/*
 * Parses and prints the protocol's numbers. Both parsers strip one leading plus, then demand that
 * the conversion consume the whole token, so an empty token or trailing text gives nullopt.
 */
#include "net/rigctl/number_text.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ondalink::rigctl {
namespace {

// from_chars takes no leading '+', which rigctld's scanf does.
std::string_view without_plus(std::string_view token) {
  // "+-5" keeps its plus, so from_chars refuses it instead of reading -5.
  if (token.size() > 1 && token.front() == '+' && token[1] != '-') token.remove_prefix(1);
  return token;
}

}  // namespace

std::optional<double> parse_real(std::string_view token) {
  token = without_plus(token);
  double value = 0.0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  // from_chars accepts "inf" and "nan", hence the finite check.
  if (error != std::errc{} || end != token.data() + token.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<long long> parse_integer(std::string_view token) {
  token = without_plus(token);
  long long value = 0;
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc{} || end != token.data() + token.size()) return std::nullopt;
  return value;
}

std::string format_real(double value) {
  char text[64];
  const int length = std::snprintf(text, sizeof text, "%f", value);
  // "%f" writes out every integer digit, so a value like 1e300 overflows the buffer and yields
  // zero text.
  if (length < 0 || static_cast<std::size_t>(length) >= sizeof text) return "0.000000";
  return {text, static_cast<std::size_t>(length)};
}

}  // namespace ondalink::rigctl
