#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace ondalink::db {

struct HttpGetLimits {
  std::chrono::seconds connect_timeout{15};
  // A transfer slower than one byte a second for this long is abandoned.
  std::chrono::seconds stall_timeout{30};
  // Also a transfer that trickles along without ever stalling ends.
  std::chrono::seconds total_timeout{600};
  std::size_t max_body_bytes = std::size_t{256} << 20;
};

struct HttpGetResult {
  enum class Outcome {
    Ok,
    // No connection, a time-out, a status of 400 or above, a body shorter than its
    // announced length or any other transfer error.
    TransferFailed,
    // The body could not be kept: larger than the limit or out of memory.
    BodyNotKept,
  };
  Outcome outcome = Outcome::TransferFailed;
  long status = 0;      // the HTTP status when a response came, else 0
  std::string body;     // the whole body when Ok
  std::string error;    // libcurl's one-line description otherwise
};

// One plain GET of `url`, the body read whole into memory. No header is added,
// redirects are followed (HTTP and HTTPS only), and the proxy settings of the
// environment apply, as with any libcurl client.
HttpGetResult http_get(const std::string& url, const HttpGetLimits& limits = {});

}  // namespace ondalink::db
