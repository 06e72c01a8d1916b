// Text from outside written with its control bytes as visible escapes.
#include "flow/visible_text.h"

#include <gtest/gtest.h>

namespace {

// Runs two table-driven checks on text that may hold control bytes or broken UTF-8. The first
// feeds single strings to VisibleText and compares the escaped form byte for byte. The second
// feeds whole messages to StandardErrorLines, where a line end divides the output instead of being
// escaped.
TEST(VisibleText, ControlBytesAndBytesThatAreNotUtf8BecomeEscapes) {
  struct Case {
    const char* name;
    std::string text;
    // The doubled backslashes are C++ quoting: "\\x07" here is four characters of output, a
    // backslash, x and two lower-case hex digits.
    std::string visible;
  };
  // Literals such as "\x9b" "2J" are split because a hex escape takes every hex digit after it, so
  // the 2 would join the 9b. In a bad sequence each byte is escaped by itself and the following
  // "(" stays. The limits are exact: c2 9b is U+009B and escaped, c2 a0 is U+00A0 and kept, f4 90
  // 80 80 would be U+110000.
  const Case cases[] = {
      {"plain", "mono", "mono"},
      {"an escape sequence and a bell", "\x1b[2J\a", "\\x1b[2J\\x07"},
      {"a line end and a carriage return", "a\nb\rc", "a\\x0ab\\x0dc"},
      {"a tab and DEL", "\t\x7f", "\\x09\\x7f"},
      {"a backslash, so an escape is never ambiguous", "a\\x1b", "a\\\\x1b"},
      {"UTF-8 letters stay", "\xc3\xa9t\xc3\xa9 \xe2\x96\x93 \xf0\x9f\x98\x80",
       "\xc3\xa9t\xc3\xa9 \xe2\x96\x93 \xf0\x9f\x98\x80"},
      {"a C1 control in UTF-8 (CSI)",
       "\xc2\x9b"
       "2J",
       "\\xc2\\x9b"
       "2J"},
      {"the first printable character after C1", "\xc2\xa0", "\xc2\xa0"},
      {"a raw C1 byte",
       "\x9b"
       "2J",
       "\\x9b"
       "2J"},
      {"a lone lead byte at the end", "a\xe2\x96", "a\\xe2\\x96"},
      {"an overlong form", "\xc0\xaf", "\\xc0\\xaf"},
      {"an overlong form of three bytes", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
      {"an overlong form of four bytes", "\xf0\x80\x80\xaf", "\\xf0\\x80\\x80\\xaf"},
      {"a second byte that does not continue", "\xc3(", "\\xc3("},
      {"a third byte that does not continue", "\xe2\x96(", "\\xe2\\x96("},
      {"a fourth byte that does not continue", "\xf0\x9f\x98(", "\\xf0\\x9f\\x98("},
      {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, since EXPECT_EQ lets the loop go on to the remaining rows.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(VisibleText(c.text), c.visible);
  }
}

// A failure report is two lines on standard error, each naming the program; nothing from the
// message reaches the terminal raw.
TEST(VisibleText, TheClosingMessageIsOneLineOfStandardErrorPerLine) {
  struct Case {
    const char* name;
    std::string message;
    std::string lines;
  };
  // Splitting has to come before escaping, or "\n" would turn into \x0a and the report would be a
  // single line. A carriage return does not split: it comes out as \x0d within its line.
  const Case cases[] = {
      {"no message, no line", "", ""},
      {"one line", "stopped", "ptrevok: stopped\n"},
      {"a failure report", " 5            1100\nfailure 5 at place 1100",
       "ptrevok:  5            1100\nptrevok: failure 5 at place 1100\n"},
      {"a line end at the end adds no empty line", "stopped\n", "ptrevok: stopped\n"},
      {"control bytes inside a line", "a\x1b[2Jb\rc", "ptrevok: a\\x1b[2Jb\\x0dc\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(StandardErrorLines(c.message), c.lines);
  }
}

}  // namespace
