#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondalink::net {

// One line of the protocol log:
//
//     12.345 #3 > F 14074000
//     12.346 #3 < RPRT 0
//
// the seconds since the log was opened, the client's number (counted from 1
// since then), a mark and the text. The marks: '>' a line the client sent, '<'
// a line of the answer, '+' a client came, '-' it went. Control characters of
// the text are written in caret notation ("^M" for a carriage return, "^@" for
// a NUL, "^?" for DEL) and '^' itself as "^^", so that each record stays one
// line and the text can be read back exactly.
struct LogRecord {
  double seconds = 0;
  std::uint32_t client = 0;
  char mark = '>';
  std::string text;
};

inline constexpr char kClientLineMark = '>';
inline constexpr char kAnswerLineMark = '<';
inline constexpr char kClientCameMark = '+';
inline constexpr char kClientWentMark = '-';

// The record as a line, with its "\n".
std::string format_log_record(double seconds, std::uint32_t client, char mark, std::string_view text);

// A line of the log (without its "\n") back into a record; nothing for a
// comment ("# ...") or a line that is not a record.
std::optional<LogRecord> parse_log_record(std::string_view line);

}  // namespace ondalink::net
