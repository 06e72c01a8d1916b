// Key presses and typed text in the window, as the PC key texts the console reads.
#include "platform/window/window_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Covers the key-press half of the input; PcKeysFromText below covers typed text. An empty
// expected text means the press itself gives the console nothing. For letters, and for keypad 4
// with Num Lock on, that keeps one keystroke from counting twice, since the character arrives
// separately as text.
TEST(WindowKeys, KeyPressesBecomePcKeyTexts) {
  struct Row {
    const char* name;
    SDL_Keycode key;
    // SDL's KMOD_ bits, where left and right keys are separate bits; the Ctrl rows use both sides,
    // so a check for one side alone would fail.
    std::uint16_t modifiers;
    // A std::string because an extended key starts with a zero byte: Up is that byte and then 'H'
    // (72). A C string would end before the 'H'.
    std::string text;
  } rows[] = {
      {"Enter", SDLK_RETURN, KMOD_NONE, "\r"},
      {"keypad Enter", SDLK_KP_ENTER, KMOD_NONE, "\r"},
      {"Backspace", SDLK_BACKSPACE, KMOD_NONE, "\b"},
      {"Tab", SDLK_TAB, KMOD_NONE, "\t"},
      {"Shift+Tab", SDLK_TAB, KMOD_LSHIFT, ExtendedKey(15)},
      {"Esc", SDLK_ESCAPE, KMOD_NONE, "\x1b"},
      {"Up", SDLK_UP, KMOD_NONE, ExtendedKey(72)},
      {"Down", SDLK_DOWN, KMOD_NONE, ExtendedKey(80)},
      {"Left", SDLK_LEFT, KMOD_NONE, ExtendedKey(75)},
      {"Right", SDLK_RIGHT, KMOD_NONE, ExtendedKey(77)},
      {"Home", SDLK_HOME, KMOD_NONE, ExtendedKey(71)},
      {"End", SDLK_END, KMOD_NONE, ExtendedKey(79)},
      {"Ins", SDLK_INSERT, KMOD_NONE, ExtendedKey(82)},
      {"Del", SDLK_DELETE, KMOD_NONE, ExtendedKey(83)},
      {"Ctrl+Left", SDLK_LEFT, KMOD_LCTRL, ExtendedKey(115)},
      {"Ctrl+Right", SDLK_RIGHT, KMOD_RCTRL, ExtendedKey(116)},
      {"Ctrl+End", SDLK_END, KMOD_LCTRL, ExtendedKey(117)},
      {"Ctrl+Up stays Up", SDLK_UP, KMOD_LCTRL, ExtendedKey(72)},
      {"F1", SDLK_F1, KMOD_NONE, ExtendedKey(59)},
      {"F10", SDLK_F10, KMOD_NONE, ExtendedKey(68)},
      {"Shift+F1", SDLK_F1, KMOD_LSHIFT, ExtendedKey(84)},
      {"keypad 4 without Num Lock", SDLK_KP_4, KMOD_NONE, ExtendedKey(75)},
      {"keypad point without Num Lock", SDLK_KP_PERIOD, KMOD_NONE, ExtendedKey(83)},
      {"keypad 4 with Num Lock types text", SDLK_KP_4, KMOD_NUM, ""},
      {"Ctrl+C is the break", SDLK_c, KMOD_LCTRL, "\x03"},
      {"Ctrl+Break is the break", SDLK_PAUSE, KMOD_RCTRL, "\x03"},
      {"a letter comes as text", SDLK_a, KMOD_NONE, ""},
      {"c alone comes as text", SDLK_c, KMOD_NONE, ""},
      {"other Ctrl letters type nothing", SDLK_a, KMOD_LCTRL, ""},
      {"a modifier alone", SDLK_LSHIFT, KMOD_LSHIFT, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PcKeyText(row.key, row.modifiers), row.text);
  }
}

TEST(WindowKeys, AltEnterAndF11ToggleFullScreen) {
  EXPECT_TRUE(IsFullScreenToggle(SDLK_RETURN, KMOD_LALT));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_KP_ENTER, KMOD_RALT));
  EXPECT_TRUE(IsFullScreenToggle(SDLK_F11, KMOD_NONE));
  // Enter without Alt has to stay a key, the "\r" of the table above.
  EXPECT_FALSE(IsFullScreenToggle(SDLK_RETURN, KMOD_NONE));
  // Alt counts only together with Enter.
  EXPECT_FALSE(IsFullScreenToggle(SDLK_F10, KMOD_LALT));
}

TEST(WindowKeys, TypedTextBecomesCodePage437Keys) {
  struct Row {
    const char* name;
    std::string utf8;
    // One string per key, in typing order; the two UTF-8 bytes of é become the single key 0x82. An
    // empty list means the character is dropped: the heart is code 3 in code page 437, the same
    // byte as the break, and "\r" already comes from the Enter key press.
    std::vector<std::string> keys;
  } rows[] = {
      {"digits", "42", {"4", "2"}},
      {"a space", " ", {" "}},
      {"minus and point", "-.", {"-", "."}},
      {"accented letter", "\xC3\xA9", {"\x82"}},      // é
      {"division sign", "\xC3\xB7", {"\xF6"}},        // ÷
      {"no code page 437 code", "\xE2\x82\xAC", {}},  // €
      {"a heart would be Ctrl+C", "\xE2\x99\xA5", {}},
      {"a control character", "\r", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(PcKeysFromText(row.utf8), row.keys);
  }
}

}  // namespace
