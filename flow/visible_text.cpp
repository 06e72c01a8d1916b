// Visible escapes for control bytes and bytes that are not UTF-8.
#include "flow/visible_text.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Continuation(std::uint8_t byte) {
  return (byte & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character of a printable character (U+00A0 and up) that
// starts `text`, or 0.
std::size_t PrintableCharacterLength(std::string_view text) {
  const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  const std::uint8_t lead = byte(0);
  std::size_t length = 0;
  std::uint8_t least = 0x80;  // the second byte's range, narrowed to refuse overlong forms,
  std::uint8_t most = 0xBF;   // surrogates and code points beyond U+10FFFF
  if (lead == 0xC2) {
    length = 2;
    least = 0xA0;  // U+0080 to U+009F are the C1 controls
  } else if (lead >= 0xC3 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) least = 0xA0;
    if (lead == 0xED) most = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) least = 0x90;
    if (lead == 0xF4) most = 0x8F;
  }
  if (length == 0 || text.size() < length || byte(1) < least || byte(1) > most) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!Continuation(byte(i))) return 0;
  }
  return length;
}

}  // namespace

std::string VisibleText(std::string_view text) {
  constexpr char kHex[] = "0123456789abcdef";
  std::string visible;
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte == '\\') {
      visible += "\\\\";
      ++i;
    } else if (byte >= 0x20 && byte < 0x7F) {
      visible += char(byte);
      ++i;
    } else if (const std::size_t length =
                   byte >= 0x80 ? PrintableCharacterLength(text.substr(i)) : 0;
               length > 0) {
      visible += text.substr(i, length);
      i += length;
    } else {
      visible += {'\\', 'x', kHex[byte >> 4], kHex[byte & 15]};
      ++i;
    }
  }
  return visible;
}

std::string StandardErrorLines(std::string_view message) {
  std::string lines;
  while (!message.empty()) {
    const std::size_t end = std::min(message.find('\n'), message.size());
    lines += "ptrevok: " + VisibleText(message.substr(0, end)) + "\n";
    message.remove_prefix(std::min(end + 1, message.size()));
  }
  return lines;
}
