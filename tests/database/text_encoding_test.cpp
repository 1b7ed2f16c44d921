#include <gtest/gtest.h>

#include <string>

#include "database/text_encoding.hpp"

namespace ondalink::db {
namespace {

TEST(Utf8Validity, AcceptsWellFormedTextOnly) {
  const std::string valid[] = {"", "ASCII;6070", "Rádio Amazônia", "€ – “x”", "😀 emoji", "\xF4\x8F\xBF\xBF"};
  for (const auto& text : valid) EXPECT_TRUE(is_valid_utf8(text)) << text;
  const std::string invalid[] = {
      "R\xE1" "dio",      // Latin-1 á
      "\xC3",             // sequence cut at the end
      "\xC3(",            // bad continuation
      "\x80",             // lone continuation
      "\xC0\xAF",         // overlong /
      "\xE0\x80\xAF",     // overlong, three bytes
      "\xED\xA0\x80",     // surrogate U+D800
      "\xF4\x90\x80\x80", // above U+10FFFF
      "\xF5\x80\x80\x80", "\xFF",
  };
  for (const auto& text : invalid) EXPECT_FALSE(is_valid_utf8(text)) << testing::PrintToString(text);
}

TEST(Windows1252, EveryByteBecomesItsCharacter) {
  EXPECT_EQ(windows1252_to_utf8("R\xE1" "dio Nacional Amaz\xF4nia"), "Rádio Nacional Amazônia");
  EXPECT_EQ(windows1252_to_utf8("\x80 \x96 \x93x\x94 \x8C \x9F \xA0 \xFF"), "€ – “x” Œ Ÿ \u00A0 ÿ");
  // Undefined in the code page: kept as the C1 control of the same value.
  EXPECT_EQ(windows1252_to_utf8("\x81\x8D\x8F\x90\x9D"), "\u0081\u008D\u008F\u0090\u009D");
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string converted = windows1252_to_utf8(all);
  EXPECT_TRUE(is_valid_utf8(converted));
  EXPECT_EQ(converted.substr(0, 128), all.substr(0, 128));
}

TEST(ScheduleText, KeepsUtf8AndReadsAnythingElseAsWindows1252) {
  EXPECT_EQ(decode_schedule_text("Rádio Clube do Pará"), "Rádio Clube do Pará");
  EXPECT_EQ(decode_schedule_text("R\xE1" "dio Clube do Par\xE1"), "Rádio Clube do Pará");
  // One stray byte makes the whole text Windows-1252, even its UTF-8-looking parts.
  EXPECT_EQ(decode_schedule_text("\xC3\xA9 \xE9"), "Ã© é");
}

TEST(WhiteSpaceTrim, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trim_white_space("  Channel 292 \t"), "Channel 292");
  EXPECT_EQ(trim_white_space("\u00A0\u3000\u2009x y\u2028\u0085\r\n\v\f"), "x y");
  EXPECT_EQ(trim_white_space(" \t\u00A0 "), "");
  EXPECT_EQ(trim_white_space(""), "");
  // Not white space: zero-width space, byte-order mark, letters ending in the same bytes.
  EXPECT_EQ(trim_white_space("\u200Bx\uFEFF"), "\u200Bx\uFEFF");
  EXPECT_EQ(trim_white_space("é"), "é");
  EXPECT_EQ(trim_white_space("x\xA0"), "x\xA0") << "a Latin-1 byte is not U+00A0";
}

}  // namespace
}  // namespace ondalink::db
