// Fuzz target: what ncurses hands the terminal presenter (function-key codes and characters,
// any value at all) turned into PC keys.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/terminal/terminal_keys.h"

namespace {

// A PC key is one character code, or 0 and a scan code.
void CheckKey(const std::string& key) {
  if (key.size() > 2) std::abort();
  if (key.size() == 2 && key[0] != '\0') std::abort();
  if (key.size() == 1 && key[0] == '\0') std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The terminal's Ctrl+arrow codes first, then records of a kind byte and a 32-bit value.
  ExtendedKeyCodes extended;
  int codes[4] = {-1, -1, -1, -1};
  if (size >= sizeof codes) {
    std::memcpy(codes, data, sizeof codes);
    data += sizeof codes;
    size -= sizeof codes;
  }
  extended = {codes[0], codes[1], codes[2], codes[3]};
  for (; size >= 5; data += 5, size -= 5) {
    std::int32_t value = 0;
    std::memcpy(&value, data + 1, sizeof value);
    if (data[0] & 1) {
      CheckKey(PcKeyFromKeyCode(value, extended));
    } else {
      const std::string key = PcKeyFromCharacter(static_cast<char32_t>(value));
      CheckKey(key);
      // Characters never become extended keys, except the one that is Ctrl+@.
      if (key.size() == 2 && value != 0) std::abort();
    }
  }
  return 0;
}
