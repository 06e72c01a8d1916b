// The page's key presses as PC key texts, and which of them the page keeps from the browser.
#include "platform/browser/browser_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs each row through TranslateBrowserKey and checks two results apart: the key texts for the
// program and whether the page takes the press from the browser. Neither follows from the other:
// the euro sign has no code page 437 code, so it gives no text but is still taken, while F5 gives
// no text and is left to the browser.
TEST(BrowserKeys, KeyNamesBecomeTheWindowsPcKeyTexts) {
  constexpr PcModifiers kNone{};
  // Ctrl alone turns "c" into the break, "\x03", but Ctrl with Alt, as AltGr sends it, must still
  // give the plain text "@".
  constexpr PcModifiers kCtrl{.ctrl = true};
  constexpr PcModifiers kShift{.shift = true};
  struct Row {
    const char* name;
    // Either a key's name, such as "ArrowUp", or the typed character in UTF-8: the two bytes C3 A9
    // must come out as the one byte 82.
    const char* key;
    PcModifiers modifiers;
    // The Command key, passed apart from the modifiers; with it even a plain letter is neither
    // translated nor taken.
    bool meta;
    // Empty when the program gets nothing from the press.
    std::vector<std::string> keys;
    bool taken;
  } rows[] = {
      {"Enter", "Enter", kNone, false, {"\r"}, true},
      {"Backspace must not go back a page", "Backspace", kNone, false, {"\b"}, true},
      {"Tab must not move the focus", "Tab", kNone, false, {"\t"}, true},
      {"Shift+Tab", "Tab", kShift, false, {ExtendedKey(15)}, true},
      {"Esc", "Escape", kNone, false, {"\x1b"}, true},
      {"Up must not scroll", "ArrowUp", kNone, false, {ExtendedKey(72)}, true},
      {"Down", "ArrowDown", kNone, false, {ExtendedKey(80)}, true},
      {"Left", "ArrowLeft", kNone, false, {ExtendedKey(75)}, true},
      {"Right", "ArrowRight", kNone, false, {ExtendedKey(77)}, true},
      {"Home", "Home", kNone, false, {ExtendedKey(71)}, true},
      {"End", "End", kNone, false, {ExtendedKey(79)}, true},
      {"Ins", "Insert", kNone, false, {ExtendedKey(82)}, true},
      {"Del", "Delete", kNone, false, {ExtendedKey(83)}, true},
      {"Ctrl+Left", "ArrowLeft", kCtrl, false, {ExtendedKey(115)}, true},
      {"Ctrl+Right", "ArrowRight", kCtrl, false, {ExtendedKey(116)}, true},
      {"Ctrl+End", "End", kCtrl, false, {ExtendedKey(117)}, true},
      {"F1", "F1", kNone, false, {ExtendedKey(59)}, true},
      {"F5 stays the browser's reload", "F5", kNone, false, {}, false},
      {"F11 is the page's full screen", "F11", kNone, false, {}, false},
      {"Ctrl+C is the break", "c", kCtrl, false, {"\x03"}, true},
      {"Ctrl+Break is the break", "Cancel", kCtrl, false, {"\x03"}, true},
      {"other Ctrl letters stay the browser's", "t", kCtrl, false, {}, false},
      {"a digit", "7", kNone, false, {"7"}, true},
      {"the space bar must not scroll", " ", kNone, false, {" "}, true},
      {"an accented letter in code page 437", "\xC3\xA9", kNone, false, {"\x82"}, true},
      {"AltGr gives text", "@", {.ctrl = true, .alt = true}, false, {"@"}, true},
      {"no code page 437 code", "\xE2\x82\xAC", kNone, false, {}, true},
      {"with the Command key it is the browser's", "r", kNone, true, {}, false},
      {"a modifier alone", "Shift", kShift, false, {}, false},
      {"a dead key", "Dead", kNone, false, {}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const BrowserKeyPress press = TranslateBrowserKey(row.key, row.modifiers, row.meta);
    // EXPECT rather than ASSERT, so a wrong text does not hide a wrong taken flag or stop the
    // later rows.
    EXPECT_EQ(press.keys, row.keys);
    EXPECT_EQ(press.taken, row.taken);
  }
}

}  // namespace
