/*
 * Checks the escaping of search text, where a space becomes a plus and é its two UTF-8 bytes.
 */
#include "app/web_search.hpp"

#include <gtest/gtest.h>

namespace ondalink {
namespace {

TEST(WebSearch, QueriesAreEncodedByteByByte) {
  EXPECT_EQ(url_encode_query("Radio Exemple 5975 kHz"), "Radio+Exemple+5975+kHz");
  EXPECT_EQ(url_encode_query("é"), "%C3%A9");
  EXPECT_EQ(url_encode_query("a-b.c_d~e"), "a-b.c_d~e");
  EXPECT_EQ(url_encode_query("&q=1;rm -rf /\"'"), "%26q%3D1%3Brm+-rf+%2F%22%27");
  // The frequency is cut to whole kilohertz, not rounded to 5976.
  EXPECT_EQ(station_search_url("www.google.com", "Radio Exemple", 5'975'999),
            "https://www.google.com/search?q=Radio+Exemple+5975+kHz");
}

}  // namespace
}  // namespace ondalink
