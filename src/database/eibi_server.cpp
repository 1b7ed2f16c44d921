/*
 * Reads a server address from text or the environment and builds request URLs from it. The host is
 * held without IPv6 brackets: parse strips them and url puts them back.
 */
#include "database/eibi_server.hpp"

#include <cstdlib>

#include "database/number_text.hpp"

namespace ondalink::db {

std::optional<EibiServer> EibiServer::parse(std::string_view text) {
  std::string_view host = text;
  std::optional<std::string_view> port_text;
  if (text.starts_with('[')) {
    const std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty()) {
      if (!rest.starts_with(':')) return std::nullopt;
      port_text = rest.substr(1);
    }
  } else if (const std::size_t colon = text.find(':'); colon != std::string_view::npos) {
    host = text.substr(0, colon);
    port_text = text.substr(colon + 1);
  }
  // Colons are let through for bracketed addresses. An unbracketed "::1" was cut at its first
  // colon, so its host is empty and it is refused here.
  if (host.empty() || host.find_first_of(" /?#@[]") != std::string_view::npos) return std::nullopt;

  EibiServer server;
  server.host = std::string(host);
  if (port_text) {
    const auto port = parse_integer<std::uint16_t>(*port_text);
    if (!port || *port == 0) return std::nullopt;
    server.port = *port;
  }
  return server;
}

EibiServer EibiServer::from_environment() {
  const char* value = std::getenv(kEnvironmentVariable);
  if (value == nullptr) return {};
  return parse(value).value_or(EibiServer{});
}

std::string EibiServer::url(std::string_view path) const {
  // parse leaves a colon in the host only when the text had brackets, so a colon is enough to tell
  // an IPv6 address.
  const bool ipv6 = host.find(':') != std::string::npos;
  std::string url = "http://";
  url += ipv6 ? "[" + host + "]" : host;
  url += ":" + std::to_string(port);
  url += path;
  return url;
}

}  // namespace ondalink::db
