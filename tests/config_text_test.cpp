// The first item of the configuration file, found as its bytes arrive.
#include "flow/config_text.h"

#include <gtest/gtest.h>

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

}  // namespace
