/*
 * Writes a command's outcome as reply text, in the default or the extended form.
 */
#include "net/rigctl/answer_format.hpp"

namespace ondalink::rigctl {
namespace {

std::string report(Failure failure) { return "RPRT " + std::to_string(rprt_code(failure)) + "\n"; }

}  // namespace

std::string format_answer(const Request& request, const Outcome& outcome) {
  // Without a command there is no long name to print, so even an extended request then gets the
  // default form.
  if (!request.extended() || !request.command) {
    if (outcome.failure != Failure::None || outcome.fields.empty()) return report(outcome.failure);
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
  // On a failure the values are left out, but the header and the closing report are still sent.
  if (outcome.failure == Failure::None) {
    for (const Field& field : outcome.fields) {
      if (!field.label.empty()) {
        text += field.label;
        text += ": ";
      }
      text += field.value;
      text += request.separator;
    }
  }
  return text + report(outcome.failure);
}

}  // namespace ondalink::rigctl
