/*
 * Checks the reading of listen addresses with two tables, one of texts to accept and one of texts
 * to refuse. An accepted text is parsed, then written out again with address_text, so each row
 * compares the normal form as well as the loopback flag and the family. Nothing is opened or
 * bound.
 */
#include "net/server/listen_address.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace ondalink::net {
namespace {

struct AddressCase {
  std::string text;
  std::optional<std::string> bound_as;  // nothing when the text must be refused
  bool loopback = false;
};

TEST(ListenAddress, ReadsNumericAddressesAndLocalhost) {
  const AddressCase cases[] = {
      {"127.0.0.1:4532", "127.0.0.1:4532", true},
      {"127.10.20.30:1", "127.10.20.30:1", true},
      {"localhost:4532", "127.0.0.1:4532", true},
      {"LocalHost:4532", "127.0.0.1:4532", true},
      {"0.0.0.0:4532", "0.0.0.0:4532", false},
      {"192.168.1.20:4532", "192.168.1.20:4532", false},
      {"128.0.0.1:4532", "128.0.0.1:4532", false},
      {"[::1]:4532", "[::1]:4532", true},
      {"[0:0:0:0:0:0:0:1]:4532", "[::1]:4532", true},
      {"[::ffff:127.0.0.1]:4532", "[::ffff:127.0.0.1]:4532", true},
      {"[::ffff:192.168.1.20]:4532", "[::ffff:192.168.1.20]:4532", false},
      {"[::]:4532", "[::]:4532", false},
      {"[fe80::1]:4532", "[fe80::1]:4532", false},
      {"127.0.0.1:0", "127.0.0.1:0", true},
      {"127.0.0.1:65535", "127.0.0.1:65535", true},
      {"127.0.0.1:04532", "127.0.0.1:4532", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto address = parse_listen_address(c.text);
    ASSERT_TRUE(address.has_value());
    // Needs bound_as in every row of this table.
    EXPECT_EQ(address_text(address->socket_address), *c.bound_as);
    EXPECT_EQ(address->loopback, c.loopback);
    // Only a text in brackets gives an IPv6 address, so localhost is IPv4.
    EXPECT_EQ(address->family() == AF_INET6, c.text.starts_with('['));
  }
}

TEST(ListenAddress, RefusesAnythingElse) {
  using namespace std::string_literals;
  // The s suffix on the last two keeps what follows the NUL. Without it the text would stop there
  // and be refused for its missing port, not for the NUL.
  const std::string cases[] = {
      "",
      "127.0.0.1",
      "127.0.0.1:",
      ":4532",
      "127.0.0.1:65536",
      "127.0.0.1:123456",
      "127.0.0.1:-1",
      "127.0.0.1:+1",
      "127.0.0.1: 4532",
      " 127.0.0.1:4532",
      "127.0.0.1:4532 ",
      "127.0.0.1:45x2",
      "127.0.0.1:4532:1",
      "256.0.0.1:4532",
      "127.0.0:4532",
      "127.0.0.1.5:4532",
      "example.com:4532",
      "localhost.:4532",
      "local:4532",
      "::1:4532",
      "[::1]4532",
      "[::1]:",
      "[::1:4532",
      "[127.0.0.1]:4532",
      "[::1%lo]:4532",
      "[]:4532",
      "127.0.0.1\0junk:4532"s,
      "[::1\0junk]:4532"s,
  };
  for (const auto& text : cases) {
    EXPECT_FALSE(parse_listen_address(text).has_value()) << text;
  }
}

}  // namespace
}  // namespace ondalink::net
