#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "net/rigctl/failures.hpp"
#include "net/rigctl/request_parser.hpp"

namespace ondalink::rigctl {

// One value of a get command; the label shows only in the extended form.
struct Field {
  std::string_view label;
  std::string value;
};

struct Outcome {
  Failure failure = Failure::None;
  std::vector<Field> fields;  // the values, when the command reads something and succeeded
};

// The answer to one request. Default form: the values one per line, or "RPRT n" for a set
// or a failure. Extended form: the command's long name and arguments, the labelled values,
// then "RPRT n", each record ending with the request's separator except the last.
std::string format_answer(const Request& request, const Outcome& outcome);

}  // namespace ondalink::rigctl
