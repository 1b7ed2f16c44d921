#include "support/sanitizer_environment.hpp"

namespace ondalink::test_support {

std::vector<std::string> sanitizer_environment() {
  std::vector<std::string> entries = {std::string("LSAN_OPTIONS=suppressions=") +
                                      ONDALINK_LSAN_SUPPRESSIONS + ":print_suppressions=0"};
#ifdef ONDALINK_KEEP_LIBRARIES_LOADED
  // Preloaded ahead of the ASan runtime, which by default refuses to start unless it comes first.
  entries.push_back(std::string("LD_PRELOAD=") + ONDALINK_KEEP_LIBRARIES_LOADED);
  entries.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
#endif
  return entries;
}

}  // namespace ondalink::test_support
