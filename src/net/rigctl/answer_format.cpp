#include "net/rigctl/answer_format.hpp"

namespace ondalink::rigctl {
namespace {

std::string report(int code) { return "RPRT " + std::to_string(code) + "\n"; }

}  // namespace

std::string format_answer(const Request& request, const Outcome& outcome) {
  if (!request.extended() || !request.command) {
    if (outcome.code != 0 || outcome.fields.empty()) return report(outcome.code);
    std::string text;
    for (const Field& field : outcome.fields) {
      text += field.value;
      text += '\n';
    }
    return text;
  }
  std::string text(request.command->long_name);
  text += ':';
  for (std::uint8_t i = 0; i < request.argument_count; ++i) {
    text += ' ';
    text += request.arguments[i];
  }
  text += request.separator;
  if (outcome.code == 0) {
    for (const Field& field : outcome.fields) {
      if (!field.label.empty()) {
        text += field.label;
        text += ": ";
      }
      text += field.value;
      text += request.separator;
    }
  }
  return text + report(outcome.code);
}

}  // namespace ondalink::rigctl
