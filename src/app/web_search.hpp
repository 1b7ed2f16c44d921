#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ondalink {

// The web search engine the station buttons open.
inline constexpr std::string_view kDefaultWebSearchHost = "www.google.com";

// Letters, digits and - . _ ~ stay; a space becomes "+"; every other byte of the
// UTF-8 text becomes %XX with upper-case hexadecimal digits.
std::string url_encode_query(std::string_view text);

// https://{host}/search?q= "{name} {kHz} kHz", encoded.
std::string station_search_url(std::string_view host, std::string_view name, std::uint64_t hz);

// Opens the address in the user's default browser without going through a shell:
// the address is one argument of the opener, never parsed. False when nothing could be started.
bool open_in_browser(const std::string& url);

}  // namespace ondalink
