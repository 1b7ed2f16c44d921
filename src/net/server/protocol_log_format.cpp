/*
 * Converts between a log record and its line of text. Writing puts the seconds, client and mark in
 * a fixed head and appends the escaped text. Reading consumes the line from the left, field by
 * field, and gives up with nothing at the first field that does not fit, so a caller never sees a
 * half-filled record.
 */
#include "net/server/protocol_log_format.hpp"

#include <charconv>
#include <cstdio>

namespace ondalink::net {

namespace {

constexpr char kCaret = '^';
constexpr char kDelete = 0x7f;

// Compared as unsigned: where char is signed, the bytes of UTF-8 letters are negative and would
// otherwise pass for control characters.
bool is_control(char c) { return static_cast<unsigned char>(c) < 0x20 || c == kDelete; }

bool is_mark(char c) {
  return c == kClientLineMark || c == kAnswerLineMark || c == kClientCameMark || c == kClientWentMark;
}

void append_escaped(std::string& out, std::string_view text) {
  for (const char c : text) {
    if (c == kCaret) {
      out += "^^";
    } else if (c == kDelete) {
      out += "^?";
    } else if (is_control(c)) {
      out += kCaret;
      out += static_cast<char>(c + '@');
    } else {
      out += c;
    }
  }
}

std::optional<std::string> unescaped(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != kCaret) {
      out += text[i];
      continue;
    }
    // A caret that ends the text has lost its second character, so the line is refused.
    if (++i == text.size()) return std::nullopt;
    const char next = text[i];
    if (next == kCaret) {
      out += kCaret;
    } else if (next == '?') {
      out += kDelete;
    } else if (next >= '@' && next <= '_') {
      out += static_cast<char>(next - '@');
    } else {
      return std::nullopt;
    }
  }
  return out;
}

}  // namespace

std::string format_log_record(double seconds, std::uint32_t client, char mark, std::string_view text) {
  char head[48];
  // The seconds are padded to ten characters to line the columns up: 12.345 gets four spaces in
  // front, which parse_log_record() skips.
  const int length = std::snprintf(head, sizeof head, "%10.3f #%u %c", seconds, client, mark);
  std::string line(head, length > 0 ? static_cast<std::size_t>(length) : 0);
  // The 2 is for the space and the "\n"; escapes may still make the string grow.
  line.reserve(line.size() + text.size() + 2);
  if (!text.empty()) {
    line += ' ';
    append_escaped(line, text);
  }
  line += '\n';
  return line;
}

std::optional<LogRecord> parse_log_record(std::string_view line) {
  const auto first = line.find_first_not_of(' ');
  // A '#' counts as a comment only in first place; a record has its seconds before the '#' of the
  // client.
  if (first == std::string_view::npos || line[first] == '#') return std::nullopt;
  line.remove_prefix(first);

  LogRecord record;
  const auto seconds_end = line.find(' ');
  if (seconds_end == std::string_view::npos) return std::nullopt;
  const auto [seconds_at, seconds_error] = std::from_chars(line.data(), line.data() + seconds_end, record.seconds);
  // The number must reach right up to the space: "12.3x" parses as 12.3 but stops short, and is
  // refused.
  if (seconds_error != std::errc{} || seconds_at != line.data() + seconds_end) return std::nullopt;
  line.remove_prefix(seconds_end + 1);

  if (!line.starts_with('#')) return std::nullopt;
  line.remove_prefix(1);
  const auto client_end = line.find(' ');
  if (client_end == std::string_view::npos) return std::nullopt;
  const auto [client_at, client_error] = std::from_chars(line.data(), line.data() + client_end, record.client);
  if (client_error != std::errc{} || client_at != line.data() + client_end) return std::nullopt;
  line.remove_prefix(client_end + 1);

  if (line.empty() || !is_mark(line.front())) return std::nullopt;
  record.mark = line.front();
  line.remove_prefix(1);
  // A line may end at its mark, as "12.346 #3 +" does, and then has empty text. Only one space is
  // removed, so spaces that begin the text itself are kept.
  if (!line.empty()) {
    if (line.front() != ' ') return std::nullopt;
    line.remove_prefix(1);
  }
  auto text = unescaped(line);
  if (!text) return std::nullopt;
  record.text = std::move(*text);
  return record;
}

}  // namespace ondalink::net
