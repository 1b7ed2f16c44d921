/*
 * Splits "host:port" text, checks both halves and builds the sockaddr that bind() takes; the other
 * direction turns such an address back into text. A leading '[' leads to the IPv6 builder, a
 * single colon to the IPv4 one. Either returns nothing when it refuses, so a result has its size
 * and loopback flag set.
 */
#include "net/server/listen_address.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cstddef>
#include <cstring>

namespace ondalink::net {

namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
  // Five digits at most keep the value under 100000, so from_chars cannot overflow and its result
  // needs no check; "65536" gets this far and is refused by the range test below.
  if (text.empty() || text.size() > 5) return std::nullopt;
  // Digits only: no sign, no spaces.
  if (!std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) return std::nullopt;
  unsigned value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

bool is_localhost(std::string_view host) {
  constexpr std::string_view kLocalhost = "localhost";
  // Only the host is lowered, as kLocalhost already is: "LocalHost" matches. The cast is needed
  // because tolower() is undefined for a negative char.
  return std::equal(host.begin(), host.end(), kLocalhost.begin(), kLocalhost.end(),
                    [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

std::optional<ListenAddress> ipv4_address(std::string_view host, std::uint16_t port) {
  // inet_pton wants a terminated string; a dotted address is at most 15 characters.
  std::array<char, INET_ADDRSTRLEN> terminated{};
  if (host.size() >= terminated.size() || host.find('\0') != std::string_view::npos) return std::nullopt;
  std::copy(host.begin(), host.end(), terminated.begin());
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  if (is_localhost(host)) {
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  } else if (::inet_pton(AF_INET, terminated.data(), &address.sin_addr) != 1) {
    return std::nullopt;
  }
  ListenAddress result;
  std::memcpy(&result.socket_address, &address, sizeof address);
  result.size = sizeof address;
  result.loopback = (ntohl(address.sin_addr.s_addr) >> 24) == 127;
  return result;
}

std::optional<ListenAddress> ipv6_address(std::string_view host, std::uint16_t port) {
  std::array<char, INET6_ADDRSTRLEN> terminated{};
  if (host.size() >= terminated.size() || host.find('\0') != std::string_view::npos) return std::nullopt;
  std::copy(host.begin(), host.end(), terminated.begin());
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_port = htons(port);
  if (::inet_pton(AF_INET6, terminated.data(), &address.sin6_addr) != 1) return std::nullopt;
  ListenAddress result;
  std::memcpy(&result.socket_address, &address, sizeof address);
  result.size = sizeof address;
  const auto& bytes = address.sin6_addr.s6_addr;
  result.loopback = IN6_IS_ADDR_LOOPBACK(&address.sin6_addr) ||
                    (IN6_IS_ADDR_V4MAPPED(&address.sin6_addr) && bytes[12] == 127);
  return result;
}

}  // namespace

std::uint16_t address_port(const sockaddr_storage& address) {
  // The port sits at the same offset in both families, so it can be read as IPv4 without looking
  // at ss_family.
  static_assert(offsetof(sockaddr_in, sin_port) == offsetof(sockaddr_in6, sin6_port));
  sockaddr_in ipv4{};
  std::memcpy(&ipv4, &address, sizeof ipv4);
  return ntohs(ipv4.sin_port);
}

std::optional<ListenAddress> parse_listen_address(std::string_view text) {
  if (text.starts_with('[')) {
    // In "[::1]:4532" close is 4: the port starts at 6 and the host is the 3 characters from 1.
    const std::size_t close = text.find("]:");
    if (close == std::string_view::npos) return std::nullopt;
    const auto port = parse_port(text.substr(close + 2));
    if (!port) return std::nullopt;
    return ipv6_address(text.substr(1, close - 1), *port);
  }
  const std::size_t colon = text.find(':');
  // A second colon is an IPv6 address without its brackets: its port would be ambiguous.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return std::nullopt;
  const auto port = parse_port(text.substr(colon + 1));
  if (!port) return std::nullopt;
  return ipv4_address(text.substr(0, colon), *port);
}

std::string address_text(const sockaddr_storage& address) {
  std::array<char, INET6_ADDRSTRLEN> host{};
  if (address.ss_family == AF_INET6) {
    sockaddr_in6 ipv6{};
    std::memcpy(&ipv6, &address, sizeof ipv6);
    ::inet_ntop(AF_INET6, &ipv6.sin6_addr, host.data(), host.size());
    return "[" + std::string(host.data()) + "]:" + std::to_string(ntohs(ipv6.sin6_port));
  }
  sockaddr_in ipv4{};
  std::memcpy(&ipv4, &address, sizeof ipv4);
  ::inet_ntop(AF_INET, &ipv4.sin_addr, host.data(), host.size());
  return std::string(host.data()) + ":" + std::to_string(ntohs(ipv4.sin_port));
}

}  // namespace ondalink::net
