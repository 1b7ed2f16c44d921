/*
 * Builds a recording's file name from its UTC start, frequency, mode and station. The first three
 * are formatted from numbers and fixed texts, while the station is free text and passes through
 * file_name_part(), which filters, trims and shortens it. A station that comes out empty is left
 * out along with its underscore.
 */
#include "recording/recording_name.hpp"

#include <chrono>
#include <cstdio>

namespace ondalink::recording {
namespace {

// Takes an unsigned char because a plain char may be signed, and bytes from 0x80 up would then
// compare as negative.
bool is_kept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c >= 0x80;  // UTF-8 letters stay whole, byte by byte
}

// Trailing bytes of a UTF-8 sequence cut at `size` are dropped, so the name stays valid text.
std::size_t whole_characters(std::string_view text, std::size_t size) {
  // This also keeps text[size] below within bounds. The loop steps back from a continuation byte
  // to its lead byte: with a two-byte letter at 59 and 60, a cut at 60 becomes 59.
  if (size >= text.size()) return text.size();
  while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80) --size;
  return size;
}

// "9420", "7074.5", "14074.123".
std::string kilohertz_text(std::uint64_t hz) {
  std::string text = std::to_string(hz / 1000);
  std::uint64_t rest = hz % 1000;
  if (rest == 0) return text;
  // Adding 1000 keeps the leading zeros: 14074050 Hz leaves 50, then "1050", "050" and finally
  // "05", giving "14074.05". The rest is not zero here, so the loop below stops at a digit.
  std::string decimals = std::to_string(1000 + rest).substr(1);
  while (decimals.back() == '0') decimals.pop_back();
  return text + "." + decimals;
}

}  // namespace

std::string_view format_text(RecordFormat format) {
  switch (format) {
    case RecordFormat::Opus: return "opus";
    case RecordFormat::Flac: return "flac";
    case RecordFormat::Wav: return "wav";
  }
  return "opus";
}

std::string file_name_part(std::string_view station) {
  std::string part;
  for (const char c : station) {
    if (is_kept(static_cast<unsigned char>(c))) {
      part += c;
    } else if (!part.empty() && part.back() != '_') {
      // A run of dropped characters gives one '_', and none at the start: "Radio (1)" becomes
      // "Radio_1_" before trimming.
      part += '_';
    }
  }
  while (!part.empty() && (part.back() == '_' || part.back() == '.')) part.pop_back();
  // Leading dots would hide the file or climb out of the folder.
  const std::size_t first = part.find_first_not_of("._");
  part.erase(0, first == std::string::npos ? part.size() : first);
  // Shortened after the leading trim, so the limit is spent on kept text. The cut may leave a '_'
  // or '.' at the end, hence the second trim.
  part.resize(whole_characters(part, kMaxStationBytes));
  while (!part.empty() && (part.back() == '_' || part.back() == '.')) part.pop_back();
  return part;
}

std::string recording_file_name(const RecordingLabel& label, RecordFormat format) {
  using namespace std::chrono;
  const sys_seconds start{seconds{label.start_utc}};
  const year_month_day date{floor<days>(start)};
  const hh_mm_ss time{start - floor<days>(start)};
  char stamp[32];
  // The stamp stops at minutes, so two recordings with the same label details begun in the same
  // minute get the same name.
  std::snprintf(stamp, sizeof stamp, "%04d-%02u-%02u_%02d%02dZ", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()));
  std::string name = std::string(stamp) + "_" + kilohertz_text(label.frequency_hz) + "kHz_" +
                     std::string(mode_text(label.mode)) + (label.data ? "-D" : "");
  const std::string station = file_name_part(label.station);
  if (!station.empty()) name += "_" + station;
  return name + "." + std::string(format_text(format));
}

}  // namespace ondalink::recording
