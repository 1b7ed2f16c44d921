#pragma once

#include "base/unique_fd.hpp"

namespace ondalink::test_support {

using ondalink::UniqueFd;

}  // namespace ondalink::test_support
