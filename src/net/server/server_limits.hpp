#pragma once

#include <cstddef>

namespace ondalink::net {

// Clients beyond this are accepted and closed at once.
inline constexpr std::size_t kMaxClients = 8;
// A longer line (counted without its "\n") closes the client.
inline constexpr std::size_t kMaxLineBytes = 1024;
// A client that leaves more answer text than this unread is dropped.
inline constexpr std::size_t kMaxPendingOutput = 64 * 1024;

}  // namespace ondalink::net
