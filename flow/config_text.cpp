// Finding the first item of the configuration file.
#include "flow/config_text.h"

namespace {

bool IsSeparator(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',';
}

// Every character a number can be written with: digits, sign, point, exponent marks, the "&H"
// and "&O" prefixes with the hexadecimal digits, and the type marks.
bool MayBeInANumber(char c) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return true;
  switch (c) {
    case '+':
    case '-':
    case '.':
    case '&':
    case 'H':
    case 'h':
    case 'O':
    case 'o':
    case '!':
    case '#':
    case '%':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool ConfigScanner::Feed(std::string_view bytes) {
  if (settled_) return true;
  if (!bytes.empty()) any_byte_ = true;
  std::size_t at = 0;
  if (item_.empty()) {
    // Blanks and line ends before the item are skipped, not kept, however many there are; a
    // comma there starts no item either, it is where an empty one ends.
    while (at < bytes.size() && bytes[at] != ',' && IsSeparator(bytes[at])) ++at;
    if (at < bytes.size() && bytes[at] == ',') {
      settled_ = true;
      return true;
    }
  }
  const std::size_t start = at;
  while (at < bytes.size() && !IsSeparator(bytes[at])) {
    if (!MayBeInANumber(bytes[at++])) {
      settled_ = true;
      break;
    }
  }
  item_.append(bytes.substr(start, at - start));
  if (at < bytes.size()) settled_ = true;
  return settled_;
}

ConfigContents ConfigScanner::Contents() const {
  if (!any_byte_) return ConfigContents::Empty;
  return item_.empty() && !settled_ ? ConfigContents::NoNumber : ConfigContents::Number;
}

ConfigContents ScanConfiguration(std::string_view bytes, std::string& item) {
  ConfigScanner scanner;
  scanner.Feed(bytes);
  item = scanner.Item();
  return scanner.Contents();
}
