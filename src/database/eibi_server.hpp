#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondalink::db {

// Where the schedule is downloaded from.
struct EibiServer {
  static constexpr const char* kEnvironmentVariable = "ONDALINK_EIBI_SERVER";

  std::string host = "www.eibispace.de";
  std::uint16_t port = 80;

  // "host", "host:port" or "[IPv6 address]:port"; nothing when malformed.
  static std::optional<EibiServer> parse(std::string_view text);
  // The address in ONDALINK_EIBI_SERVER (for instance "127.0.0.1:8080") when it
  // holds a valid one, else the real schedule server.
  static EibiServer from_environment();

  // "http://host:port" followed by the path.
  std::string url(std::string_view path) const;

  bool operator==(const EibiServer&) const = default;
};

}  // namespace ondalink::db
