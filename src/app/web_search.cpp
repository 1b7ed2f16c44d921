/*
 * Builds a percent-encoded search address from a station name and a frequency in hertz, and
 * separately hands an address to the desktop's opener as a child process.
 */
#include "app/web_search.hpp"

#include <spawn.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <vector>

extern char** environ;

namespace ondalink {

namespace {

bool kept_as_is(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

#if defined(__APPLE__)
constexpr const char* kOpener = "open";
#else
constexpr const char* kOpener = "xdg-open";
#endif

}  // namespace

std::string url_encode_query(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size() * 3);
  for (const char ch : text) {
    // Plain char may be signed: a UTF-8 byte from 0x80 up would turn negative and index outside
    // kHex.
    const auto c = static_cast<unsigned char>(ch);
    if (kept_as_is(c)) {
      out += ch;
    } else if (c == ' ') {
      out += '+';
    } else {
      // Both bytes of "é", C3 and A9, come out as %C3%A9.
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0x0F];
    }
  }
  return out;
}

std::string station_search_url(std::string_view host, std::string_view name, std::uint64_t hz) {
  // Whole kilohertz only: 7 100 500 Hz is searched as "7100 kHz".
  const std::string query = std::string(name) + " " + std::to_string(hz / 1000) + " kHz";
  return "https://" + std::string(host) + "/search?q=" + url_encode_query(query);
}

bool open_in_browser(const std::string& url) {
  // Some openers stay until the browser they started closes: never wait for one,
  // only collect those that have finished since the last call.
  static std::vector<pid_t> running;
  // waitpid() gives 0 while the child still runs; its pid once collected, or -1 on error, takes it
  // off the list.
  std::erase_if(running, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });

  std::array<char*, 3> argv = {const_cast<char*>(kOpener), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  // Success means the opener started, not that a page appeared.
  if (posix_spawnp(&pid, kOpener, nullptr, nullptr, argv.data(), environ) != 0) return false;
  running.push_back(pid);
  return true;
}

}  // namespace ondalink
