#include "gui/app/state/app.hpp"

namespace ondalink {}  // namespace ondalink
