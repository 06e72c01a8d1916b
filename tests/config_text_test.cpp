// The first item of the configuration file, found as its bytes arrive.
#include "flow/config_text.h"

#include <gtest/gtest.h>

#include <string>

#include "console/number_reading.h"

namespace {

struct Case {
  const char* name;
  std::string bytes;
  ConfigContents contents;
  std::string item;
};

const Case kCases[] = {
    {"zero bytes", "", ConfigContents::Empty, ""},
    {"blanks and line ends", " \t\r\n\n ", ConfigContents::NoNumber, ""},
    {"a number", " 2 \r\n", ConfigContents::Number, "2"},
    {"up to a comma", "\r\n-7,3", ConfigContents::Number, "-7"},
    {"a comma first", " ,3", ConfigContents::Number, ""},
    {"no line end", "2.5", ConfigContents::Number, "2.5"},
    {"hexadecimal", "&H1F", ConfigContents::Number, "&H1F"},
    // The number has ended at a character no number holds: nothing after it is needed.
    {"text", "abc def", ConfigContents::Number, "abc"},
    {"a number then text", "12x345 6", ConfigContents::Number, "12x"},
    {"a zero byte", std::string("\0\0\0", 3), ConfigContents::Number, std::string(1, '\0')},
    {"blanks then a zero byte", std::string("  \0 1", 5), ConfigContents::Number,
     std::string(1, '\0')},
};

TEST(ConfigScannerTest, FirstItemWhereverTheReadsSplitTheFile) {
  for (const Case& c : kCases) {
    std::string item = "unset";
    EXPECT_EQ(ScanConfiguration(c.bytes, item), c.contents) << c.name;
    EXPECT_EQ(item, c.item) << c.name;
    for (std::size_t split = 0; split <= c.bytes.size(); ++split) {
      SCOPED_TRACE(std::string(c.name) + ", split at " + std::to_string(split));
      ConfigScanner scanner;
      if (!scanner.Feed(std::string_view(c.bytes).substr(0, split)))
        scanner.Feed(std::string_view(c.bytes).substr(split));
      EXPECT_EQ(scanner.Contents(), c.contents);
      EXPECT_EQ(scanner.Item(), c.item);
    }
  }
}

TEST(ConfigScannerTest, ReadingStopsWhereTheItemIsSettled) {
  struct Stop {
    std::string first;
    bool settled;
  };
  const Stop stops[] = {
      {std::string(5000, ' '), false},  // the item is still to come
      {" 21", false},                   // more digits may follow
      {" 21\r", true},
      {"1E", false},
      {"x", true},
      {std::string(1, '\0'), true},
  };
  for (const Stop& stop : stops) {
    ConfigScanner scanner;
    EXPECT_EQ(scanner.Feed(stop.first), stop.settled) << stop.first;
    // Once settled, later bytes change nothing; until then they continue the item.
    scanner.Feed("999");
    EXPECT_EQ(scanner.Item().find("999") == std::string::npos, stop.settled) << stop.first;
  }
}

// An item longer than anyone writes is kept in a few characters, and still reads as the number
// the whole item is: digits that can change the rounding, the count of those that shift the
// point, the exponent, and nothing after the number's end.
TEST(ConfigScannerTest, ALongItemKeepsItsNumberInAFewCharacters) {
  const std::string zeros(5000, '0');
  // Halfway between 1 and the next double: rounded to even it is 1, anything above it is not.
  const std::string halfway = "1.00000000000000011102230246251565404236316680908203125";
  const std::string items[] = {
      std::string(5000, '1'),                           // beyond any double
      zeros + "2",                                      // leading zeros
      "-" + zeros + "2.5",                              //
      "0." + std::string(300, '0') + "17" + zeros,      // zeros after the point count
      "1" + std::string(300, '0') + "." + zeros + "1",  // 1E300, the point far behind
      halfway + zeros,                                  // a tie
      halfway + zeros + "1",                            // just above the tie
      std::string(2000, '9') + "E-2000",                //
      "1" + zeros + "E-5000",                           //
      "0." + zeros + "3E5001",                          //
      "7E" + zeros + "12",                              // exponent's leading zeros
      "1E-" + std::string(3000, '9'),                   // far below any double
      "2a" + std::string(5000, 'b'),                    // the number ends at the letter
      "+." + zeros + "1e" + std::string(20, '0') + "5003",
      "&H" + zeros + "1F" + zeros,                   // base 16
      "&H" + std::string(400, 'F'),                  //
      "&O" + zeros + "17",                           // base 8
      "&" + zeros + "777" + std::string(5000, '8'),  //
      std::string(3000, '.'),                        // no number
  };
  for (const std::string& whole : items) {
    SCOPED_TRACE(whole.substr(0, 40) + "... (" + std::to_string(whole.size()) + " characters)");
    std::string item;
    ASSERT_EQ(ScanConfiguration(whole + " \r\n", item), ConfigContents::Number);
    EXPECT_LE(item.size(), 1000u);
    const double expected = NumberValue(whole);
    EXPECT_EQ(NumberValue(item), expected) << "from " << item.substr(0, 60);
    // The same wherever the reads split it.
    ConfigScanner scanner;
    for (std::size_t at = 0; at < whole.size(); at += 777) {
      scanner.Feed(std::string_view(whole).substr(at, 777));
    }
    EXPECT_EQ(NumberValue(scanner.Item()), expected);
  }
}

}  // namespace
