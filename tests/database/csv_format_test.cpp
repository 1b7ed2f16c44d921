#include <gtest/gtest.h>

#include "database/csv_format.hpp"

namespace ondalink::db {
namespace {

using Fields = std::vector<std::string>;
using Records = std::vector<std::string_view>;

TEST(CsvEscape, QuotesOnlyTextsThatNeedIt) {
  EXPECT_EQ(csv_escape(""), "");
  EXPECT_EQ(csv_escape("Channel 292"), "Channel 292");
  EXPECT_EQ(csv_escape(" 9600 "), " 9600 ");
  EXPECT_EQ(csv_escape("Essai; A"), "\"Essai; A\"");
  EXPECT_EQ(csv_escape("Radio \"Caroline\""), "\"Radio \"\"Caroline\"\"\"");
  EXPECT_EQ(csv_escape("ligne\nsuite"), "\"ligne\nsuite\"");
  EXPECT_EQ(csv_escape("cr\r"), "\"cr\r\"");
  EXPECT_EQ(csv_escape("\""), "\"\"\"\"");
}

TEST(CsvSplitLine, FollowsTheQuotingRules) {
  struct Case {
    std::string_view line;
    Fields fields;
  };
  const Case cases[] = {
      {"", {""}},
      {"a", {"a"}},
      {";", {"", ""}},
      {"a;b;;c", {"a", "b", "", "c"}},
      {" a ; b ", {" a ", " b "}},
      {"\"Essai; A\";x", {"Essai; A", "x"}},
      {"\"Radio \"\"Caroline\"\"\";x", {"Radio \"Caroline\"", "x"}},
      {"\"\"\"\"", {"\""}},
      {"\"\"", {""}},
      {"ab\"c;d\"e;f", {"abc;de", "f"}},     // a quote opens quotes wherever it stands
      {"\"open;never closed", {"open;never closed"}},
      {"\"a\"b;c", {"ab", "c"}},              // text after the closing quote is read normally
      {"\"multi\nline\";x", {"multi\nline", "x"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csv_split_line(c.line), c.fields) << testing::PrintToString(std::string(c.line));
  }
}

// The records of a text whose quotes all close.
Records closed_records(std::string_view text) {
  const CsvRecords parsed = csv_records(text);
  EXPECT_EQ(parsed.unclosed_quote_line, std::nullopt) << testing::PrintToString(std::string(text));
  return parsed.records;
}

TEST(CsvRecords, EndAtLineBreaksOutsideQuotes) {
  EXPECT_EQ(closed_records(""), Records{});
  EXPECT_EQ(closed_records("h\na\nb"), (Records{"h", "a", "b"}));
  EXPECT_EQ(closed_records("h\r\na\r\n"), (Records{"h", "a"}));
  EXPECT_EQ(closed_records("h\n\nb\n"), (Records{"h", "", "b"}));
  EXPECT_EQ(closed_records("h\n\"one\ntwo\";x\r\n\"say \"\"hi\"\"\ncr\r\n\";y\nlast"),
            (Records{"h", "\"one\ntwo\";x", "\"say \"\"hi\"\"\ncr\r\n\";y", "last"}));
  EXPECT_EQ(closed_records("a\rb\n"), (Records{"a\rb"}));
  EXPECT_EQ(closed_records("h\n\"a\"\"\";\"\"\n"), (Records{"h", "\"a\"\"\";\"\""}));
}

TEST(CsvRecords, GiveTheLineOfAQuoteLeftOpen) {
  // A stray quote runs to the end of the text, as it does to the end of a line.
  EXPECT_EQ(csv_records("h\nA;tw\"o;1\nB;3\n"), (CsvRecords{{"h", "A;tw\"o;1\nB;3\n"}, 2}));
  struct Case {
    std::string_view text;
    std::size_t line;
  };
  const Case cases[] = {
      {"\"h", 1},
      {"h\r\nA;\"open\r\nB\r\nC\r\n", 2},
      {"h\n\"one\nsay \"\"hi\"\"\nthree\n", 2},  // doubled quotes further on keep the opening line
      {"h\n\"a\nb\";x\nC;\"d", 4},                    // after a quoted line break that did close
      {"h\nA;\"\"\"\n", 2},                              // a doubled quote just after the opening one
      {"h\nA;b\"\n", 2},                                  // a quote that ends the text
  };
  for (const Case& c : cases) {
    EXPECT_EQ(csv_records(c.text).unclosed_quote_line, c.line) << testing::PrintToString(std::string(c.text));
  }
}

TEST(CsvRecords, GiveBackWhatTheWriterJoined) {
  const std::string texts[] = {"plain", "semi;colon", "quote\"d", "line\nbreak", "cr\r\nlf", "\"", "", " blanks "};
  std::string file = "header\n";
  for (const auto& a : texts) {
    for (const auto& b : texts) append_csv_record(file, {csv_escape(a), csv_escape(b)});
  }
  const auto records = closed_records(file);
  ASSERT_EQ(records.size(), 1 + std::size(texts) * std::size(texts));
  std::size_t i = 1;
  for (const auto& a : texts) {
    for (const auto& b : texts) EXPECT_EQ(csv_split_line(records[i++]), (Fields{a, b}));
  }
}

}  // namespace
}  // namespace ondalink::db
