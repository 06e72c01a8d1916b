// Fuzz target: the bytes a terminal sends, decoded one at a time. Every character that comes out
// must be a Unicode scalar value spelt by exactly the bytes just fed, and an ASCII byte always
// comes out as itself at once, whatever came before it: a bad byte never takes a good one along.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/terminal_keys.h"

namespace {

std::string Encode(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += char(c);
  } else if (c < 0x800) {
    out += char(0xC0 | (c >> 6));
    out += char(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += char(0xE0 | (c >> 12));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  } else {
    out += char(0xF0 | (c >> 18));
    out += char(0x80 | ((c >> 12) & 0x3F));
    out += char(0x80 | ((c >> 6) & 0x3F));
    out += char(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Utf8Decoder decoder;
  for (std::size_t i = 0; i < size; ++i) {
    // When the first byte is odd, 0xFE (never part of UTF-8) stands for a key code arriving
    // between the bytes of a character.
    if (i > 0 && data[i] == 0xFE && (data[0] & 1)) {
      decoder.Reset();
      continue;
    }
    const auto c = decoder.Feed(data[i]);
    if (data[i] < 0x80 && (!c || *c != data[i])) std::abort();
    if (!c) continue;
    if (*c > 0x10FFFF || (*c >= 0xD800 && *c <= 0xDFFF)) std::abort();
    const std::string bytes = Encode(*c);
    if (bytes.size() > i + 1) std::abort();
    if (bytes.compare(0, bytes.size(), reinterpret_cast<const char*>(data) + i + 1 - bytes.size(),
                      bytes.size()) != 0) {
      std::abort();
    }
  }
  return 0;
}
