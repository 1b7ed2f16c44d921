/*
 * Splits one client line into requests with a cursor that only moves forward. Each turn of the
 * loop skips spaces, takes an optional separator prefix, looks up a long or one-character command,
 * then collects the arguments its table entry calls for. The arguments are views, so the line's
 * text must outlive the parsed result.
 */
#include "net/rigctl/request_parser.hpp"

namespace ondalink::rigctl {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// rigctld takes any ASCII punctuation before a command as the extended-form separator,
// except the characters it reserves.
bool is_separator_prefix(char c) {
  const bool punctuation = (c >= '!' && c <= '/') || (c >= ':' && c <= '@') || (c >= '[' && c <= '`') ||
                           (c >= '{' && c <= '~');
  // Backslash introduces a long command name and '#' ends the line as a comment, so neither can
  // serve as a separator.
  return punctuation && c != '\\' && c != '?' && c != '_' && c != '#';
}

class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool at_end() const { return position_ >= text_.size(); }
  // Unchecked: callers test at_end() first.
  char peek() const { return text_[position_]; }
  void advance() { ++position_; }
  void skip_spaces() {
    while (!at_end() && is_space(peek())) advance();
  }
  // What is left of the line, without the spaces that end it.
  std::string_view rest() {
    std::string_view left = text_.substr(position_);
    while (!left.empty() && is_space(left.back())) left.remove_suffix(1);
    position_ = text_.size();
    return left;
  }
  std::string_view token() {
    const std::size_t start = position_;
    while (!at_end() && !is_space(peek())) advance();
    return text_.substr(start, position_ - start);
  }

 private:
  std::string_view text_;
  std::size_t position_ = 0;
};

}  // namespace

ParsedLine parse_line(std::string_view line) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  ParsedLine parsed;
  Cursor cursor(line);
  while (true) {
    cursor.skip_spaces();
    if (cursor.at_end() || cursor.peek() == '#') break;
    // Tested only once another command is known to follow, so a line of exactly 32 commands is not
    // marked truncated.
    if (parsed.requests.size() == kMaxRequestsPerLine) {
      parsed.truncated = true;
      break;
    }
    Request request;
    if (is_separator_prefix(cursor.peek())) {
      // '+' selects newline-separated records; any other prefix, such as ';', is itself the
      // separator.
      request.separator = cursor.peek() == '+' ? '\n' : cursor.peek();
      cursor.advance();
      // A prefix with no command right behind it ends the line and adds no request.
      if (cursor.at_end() || is_space(cursor.peek())) break;
    }
    if (cursor.peek() == '\\') {
      cursor.advance();
      request.command = find_long_command(cursor.token());
    } else {
      request.command = find_short_command(cursor.peek());
      // Only one character is consumed, so "fm" reads as f then m, and "F7100000" needs no space
      // before its argument.
      cursor.advance();
    }
    if (!request.command) {
      parsed.requests.push_back(request);
      break;
    }
    // The command table must not ask for more than two arguments, the size of the array.
    for (std::uint8_t i = 0; i < request.command->argument_count; ++i) {
      cursor.skip_spaces();
      if (cursor.at_end()) break;
      request.arguments[i] = request.command->takes_rest_of_line ? cursor.rest() : cursor.token();
      ++request.argument_count;
    }
    parsed.requests.push_back(request);
    if (request.arguments_missing()) break;
  }
  return parsed;
}

}  // namespace ondalink::rigctl
