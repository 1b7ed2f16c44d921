#pragma once

#include <string>
#include <vector>

namespace ondalink::test_support {

// Environment entries ("NAME=value") for a child built like this test: in a
// sanitizer build they let LeakSanitizer tell third-party leaks from ours;
// otherwise they are inert.
std::vector<std::string> sanitizer_environment();

}  // namespace ondalink::test_support
