#pragma once

#include <cstddef>

namespace ondalink::net {

// Clients beyond this are accepted and closed at once.
inline constexpr std::size_t kMaxClients = 8;
// A longer line (counted without its "\n") closes the client.
inline constexpr std::size_t kMaxLineBytes = 1024;
// A client that leaves more answer text than this unread is dropped.
inline constexpr std::size_t kMaxPendingOutput = 64 * 1024;

// A client whose network vanished stops answering keepalive probes and is
// dropped after about 5 + 3 x 1 s, so its session ends and unkeys what it keyed.
inline constexpr int kKeepAliveIdleSeconds = 5;
inline constexpr int kKeepAliveIntervalSeconds = 1;
inline constexpr int kKeepAliveProbes = 3;
// Probes are not sent while an answer waits unacknowledged: the same bound then
// comes from the time data may stay unacknowledged.
inline constexpr int kUnacknowledgedLimitMs = 10'000;

}  // namespace ondalink::net
