/*
 * Formats the scope window's numbers with snprintf, using integer arithmetic or swapping the
 * decimal point for a comma afterwards.
 */
#include "gui/view/scope_texts.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ondalink::ui {

namespace {

std::string with_decimal_comma(std::string text) {
  std::replace(text.begin(), text.end(), '.', ',');
  return text;
}

}  // namespace

std::string half_span_text(std::uint32_t half_span_hz) {
  char text[32];
  if (half_span_hz % 1000 == 0) {
    std::snprintf(text, sizeof text, "±%u kHz", half_span_hz / 1000);
  } else {
    // One decimal, cut rather than rounded: 2500 Hz gives 2 and 500 / 100 = 5, so "±2,5 kHz".
    std::snprintf(text, sizeof text, "±%u,%u kHz", half_span_hz / 1000, half_span_hz % 1000 / 100);
  }
  return text;
}

std::string axis_text(std::uint64_t hz, std::uint64_t spacing_hz) {
  char text[32];
  // Enough decimals of a MHz to tell neighbouring ticks apart: a spacing of 500 Hz takes four, as
  // in "14,0505".
  const int decimals = spacing_hz >= 1'000 ? 3 : spacing_hz >= 100 ? 4 : 5;
  std::snprintf(text, sizeof text, "%.*f", decimals, static_cast<double>(hz) / 1e6);
  return with_decimal_comma(text);
}

std::string khz_text(std::uint64_t hz) {
  char text[32];
  if (hz % 1000 == 0) {
    std::snprintf(text, sizeof text, "%llu kHz", static_cast<unsigned long long>(hz / 1000));
  } else {
    std::snprintf(text, sizeof text, "%.3f kHz", static_cast<double>(hz) / 1e3);
  }
  return with_decimal_comma(text);
}

std::string ref_level_text(int half_db) {
  char text[32];
  // The sign is written apart because -1 / 2 is 0 and would lose it: -1 gives "-0,5 dB".
  std::snprintf(text, sizeof text, "%c%d,%d dB", half_db < 0 ? '-' : '+', std::abs(half_db) / 2,
                std::abs(half_db) % 2 * 5);
  return text;
}

}  // namespace ondalink::ui
