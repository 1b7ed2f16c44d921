#include "database/http_get.hpp"

#include <curl/curl.h>

#include <memory>
#include <mutex>
#include <new>
#include <string>

namespace ondalink::db {

namespace {

struct EasyHandleDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyHandleDeleter>;

// libcurl's global set-up is not safe to race with other threads' first use, so
// it runs once, on whichever thread comes first, and is never undone: a download
// thread may still be running when the program ends.
bool global_init_done() {
  static std::once_flag once;
  static CURLcode code = CURLE_FAILED_INIT;
  std::call_once(once, [] { code = curl_global_init(CURL_GLOBAL_DEFAULT); });
  return code == CURLE_OK;
}

struct BodySink {
  std::string* body;
  std::size_t max_bytes;
  bool refused = false;
};

// Returning less than was offered makes libcurl end the transfer with CURLE_WRITE_ERROR.
std::size_t keep_body(char* data, std::size_t size, std::size_t count, void* user) {
  auto& sink = *static_cast<BodySink*>(user);
  const std::size_t bytes = size * count;
  if (bytes > sink.max_bytes - sink.body->size()) {
    sink.refused = true;
    return 0;
  }
  try {
    sink.body->append(data, bytes);
  } catch (const std::bad_alloc&) {
    sink.refused = true;
    return 0;
  }
  return bytes;
}

}  // namespace

HttpGetResult http_get(const std::string& url, const HttpGetLimits& limits) {
  HttpGetResult result;
  if (!global_init_done()) {
    result.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return result;
  }
  EasyHandle handle(curl_easy_init());
  if (!handle) {
    result.error = curl_easy_strerror(CURLE_FAILED_INIT);
    return result;
  }
  CURL* curl = handle.get();
  char error_text[CURL_ERROR_SIZE] = {};
  BodySink sink{&result.body, limits.max_body_bytes};

  curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
  curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, error_text);
  curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // time-outs without SIGALRM: we are one thread of many
  curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, static_cast<long>(limits.connect_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.stall_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_TIMEOUT, static_cast<long>(limits.total_timeout.count()));
  curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keep_body);
  curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

  const CURLcode code = curl_easy_perform(curl);
  curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.status);
  if (code != CURLE_OK) {
    result.outcome = sink.refused ? HttpGetResult::Outcome::BodyNotKept : HttpGetResult::Outcome::TransferFailed;
    result.error = error_text[0] != '\0' ? error_text : curl_easy_strerror(code);
  } else if (result.status >= 400) {
    // FAILONERROR lets some statuses through (after authentication, for one).
    result.error = "The requested URL returned error: " + std::to_string(result.status);
  } else {
    result.outcome = HttpGetResult::Outcome::Ok;
    return result;
  }
  result.body.clear();
  result.body.shrink_to_fit();
  return result;
}

}  // namespace ondalink::db
