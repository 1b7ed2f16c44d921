#pragma once

#include <string>

#include "app/clock.hpp"

namespace ondalink {

class App;

// A short text of everything the main window shows that the radio link can
// change, with each meter as the window draws it (lit segments and value text)
// rather than its raw reading. Two equal summaries draw the same picture, so a
// link event that leaves it unchanged needs no new frame. The meters are kept
// apart: a frame that only moves a meter may wait a little longer.
struct ShownSummary {
  std::string meters;
  std::string rest;
  bool operator==(const ShownSummary&) const = default;
};

ShownSummary shown_summary(const App& app, const UtcTime& utc);

}  // namespace ondalink
