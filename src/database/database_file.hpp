#pragma once

#include <string_view>

namespace ondalink {

// Memories, settings and the broadcast schedule live in this file of the working directory.
inline constexpr std::string_view kDatabaseFileName = "memories.db";

}  // namespace ondalink
