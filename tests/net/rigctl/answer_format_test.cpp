/*
 * Parses a command line, pairs its first request with a ready-made outcome and compares the whole
 * reply text, so no radio or session is involved. A plain request gives bare values or an RPRT
 * line, while a prefix of +, ; or | adds the long command name and labels.
 */
#include "net/rigctl/answer_format.hpp"

#include <gtest/gtest.h>

namespace ondalink::rigctl {
namespace {

// Uses at(0), so a line that parses to no request throws instead of reading past the end.
std::string format(std::string_view line, const Outcome& outcome) {
  const ParsedLine parsed = parse_line(line);
  return format_answer(parsed.requests.at(0), outcome);
}

TEST(AnswerFormat, DefaultAndExtendedForms) {
  const Outcome mode{Failure::None, {{"Mode", "USB"}, {"Passband", "2400"}}};
  const Outcome set{Failure::None, {}};
  const Outcome failure{Failure::NotAvailable, {}};
  // An empty name prints the value without a label, even in the extended form.
  const Outcome level{Failure::None, {{"", "0.500000"}}};
  struct Case {
    std::string_view line;
    Outcome outcome;
    std::string_view text;
  };
  const Case cases[] = {
      {"m", mode, "USB\n2400\n"},
      {"M USB 2400", set, "RPRT 0\n"},
      {"t", failure, "RPRT -11\n"},
      {"+m", mode, "get_mode:\nMode: USB\nPassband: 2400\nRPRT 0\n"},
      {";\\get_mode", mode, "get_mode:;Mode: USB;Passband: 2400;RPRT 0\n"},
      {"|M USB 2400", set, "set_mode: USB 2400|RPRT 0\n"},
      {"+M USB", {Failure::BadArgument, {}}, "set_mode: USB\nRPRT -1\n"},
      {"+t", failure, "get_ptt:\nRPRT -11\n"},
      {"+l AF", level, "get_level: AF\n0.500000\nRPRT 0\n"},
      {"+j", {Failure::UnknownCommand, {}}, "RPRT -4\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(format(c.line, c.outcome), c.text) << c.line;
}

}  // namespace
}  // namespace ondalink::rigctl
