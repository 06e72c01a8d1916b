// Fuzz target: the bytes a terminal sends, decoded one at a time. Every character that comes out
// must be a Unicode scalar value spelt by exactly the bytes just fed, and an ASCII byte always
// comes out as itself at once, whatever came before it: a bad byte never takes a good one along.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/cp437.h"
#include "platform/terminal/terminal_keys.h"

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
    const std::string bytes = Utf8FromUnicode(*c);
    if (bytes.size() > i + 1) std::abort();
    if (bytes.compare(0, bytes.size(), reinterpret_cast<const char*>(data) + i + 1 - bytes.size(),
                      bytes.size()) != 0) {
      std::abort();
    }
  }
  return 0;
}
