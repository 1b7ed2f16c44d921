#pragma once

#include "app/app.hpp"

namespace ondalink {

// What tests and benchmarks set up directly, where an operator would have taken
// many steps (a radio that reports a state, memories already loaded).
struct AppTestAccess {
  static RadioState& radio(App& app) { return app.radio_; }
};

namespace test_support {
inline RadioState& radio_of(App& app) { return AppTestAccess::radio(app); }
}  // namespace test_support

}  // namespace ondalink
