/*
 * Checks how one line of client input is split into requests, before anything is executed. Each
 * table row goes through parse_line, and describe folds the result into a short string, so one
 * comparison covers commands, arguments, separators and missing arguments. A second test covers
 * the cap on requests per line.
 */
#include "net/rigctl/request_parser.hpp"

#include <gtest/gtest.h>

#include <string>

namespace ondalink::rigctl {
namespace {

// Each request as "name(arg,arg)", with its separator before it when extended, "?" when unknown,
// "!" after it when arguments are missing.
std::string describe(const ParsedLine& parsed) {
  std::string text;
  for (const Request& request : parsed.requests) {
    if (!text.empty()) text += ' ';
    // A newline separator is what the + prefix selects, so it is shown as +; the other separators
    // stand for themselves.
    if (request.extended()) text += request.separator == '\n' ? '+' : request.separator;
    // An unknown command has no entry to take a name from, so this has to come before long_name is
    // read.
    if (!request.command) {
      text += '?';
      continue;
    }
    text += request.command->long_name;
    text += '(';
    for (std::uint8_t i = 0; i < request.argument_count; ++i) {
      if (i > 0) text += ',';
      text += request.arguments[i];
    }
    text += ')';
    if (request.arguments_missing()) text += '!';
  }
  if (parsed.truncated) text += " ...";
  return text;
}

TEST(RequestParser, ReadsCommandsAsRigctldDoes) {
  struct Case {
    std::string_view line;
    std::string_view requests;
  };
  // Blanks between a letter and its argument are optional, and letters can follow one another: fm
  // is two requests, while F14074000 is one with its argument.
  const Case cases[] = {
      {"f", "get_freq()"},
      {"F 14074000", "set_freq(14074000)"},
      {"F14074000", "set_freq(14074000)"},
      {"\\set_freq 7100000", "set_freq(7100000)"},
      {"  M \t USB   2400  ", "set_mode(USB,2400)"},
      {"f\r", "get_freq()"},
      {"+f", "+get_freq()"},
      {";\\get_mode", ";get_mode()"},
      {"|l AF", "|get_level(AF)"},
      {",S 1 VFOB", ",set_split_vfo(1,VFOB)"},
      {"fm", "get_freq() get_mode()"},
      {"F 7100000 f +m", "set_freq(7100000) get_freq() +get_mode()"},
      {"q", "quit()"},
      {"Q", "quit()"},
      {"\\quit", "quit()"},
      {"\\chk_vfo", "chk_vfo()"},
      {"\\dump_state", "dump_state()"},
      {"\\get_powerstat", "get_powerstat()"},
      {"\\get_lock_mode", "get_lock_mode()"},
      // A text to send runs to the end of the line, commands and all.
      {"b CQ DE F4XYZ f  ", "send_morse(CQ DE F4XYZ f)"},
      {"\\send_morse  73", "send_morse(73)"},
      {"\\stop_morse f", "stop_morse() get_freq()"},
      // Missing arguments end the line; unknown commands too, their arguments being unknown.
      {"M USB", "set_mode(USB)!"},
      {"L", "set_level()!"},
      {"f j 1 f", "get_freq() ?"},
      {"\\set_rit 100 f", "?"},
      {"\\", "?"},
      {"?", "?"},
      {"_", "?"},
      {std::string_view("\0f", 2), "?"},
      // Nothing to do.
      {"", ""},
      {"   \r", ""},
      {"# a comment f", ""},
      {"+", ""},
      {"+ f", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(describe(parse_line(c.line)), c.requests) << c.line;
}

TEST(RequestParser, DropsCommandsPastTheLimit) {
  const ParsedLine parsed = parse_line(std::string(kMaxRequestsPerLine + 5, 'f'));
  EXPECT_EQ(parsed.requests.size(), kMaxRequestsPerLine);
  EXPECT_TRUE(parsed.truncated);
  // A line of exactly the limit loses nothing, so the flag must stay clear.
  EXPECT_FALSE(parse_line(std::string(kMaxRequestsPerLine, 'f')).truncated);
}

}  // namespace
}  // namespace ondalink::rigctl
