// The sound toggle behind main-menu item 5: a box of two choices on the shaded backdrop and a
// typed number that goes into SoundSetting as it is.
#include "screens/sound_toggle.h"

#include <string>
#include <string_view>

#include "console/glyphs.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "screens/backdrop.h"
#include "screens/coloured_text.h"

namespace {

std::string Repeat(int count, int code) {
  return std::string(count, static_cast<char>(code));
}

void ShowColourStyle() {
  SetScreenMode(ScreenMode::Text);
  ClearScreen();
  SetColours(15, 1);
  ShadeBackdrop();
  SetColours(15, 1);
  DrawFrame({.top = 8, .left = 28, .height = 8, .width = 28},
            {.style = kDoubleLineFrame, .attribute = 3});
  MoveCursor(9, 30);
  WritePieces({{13, "     SOUND TOGGLE      "}});
  MoveCursor(11, 30);
  WritePiecesLine({{5, " <"}, {15, "1"}, {5, "> "}, {15, "   Sound ON       "}});
  MoveCursor(12, 30);
  WritePiecesLine({{5, " <"}, {15, "2"}, {5, "> "}, {15, "   Sound OFF      "}});
  MoveCursor(14, 30);
  WritePiecesLine({{15, "Choose One:           "}});
}

// The plain style writes its box row by row, with a light-shade shadow on the right and below.
void ShowMonochromeStyle() {
  ClearScreen();
  ShadeBackdrop();
  const std::string vertical = Repeat(1, 186);
  const std::string shadow(2, kLightShade);
  const std::string rule = Repeat(1, 199) + Repeat(23, 196) + Repeat(1, 182) + shadow;
  const std::string rows[] = {
      Repeat(1, 201) + Repeat(23, 205) + Repeat(1, 187),
      vertical + "     SOUND TOGGLE      " + vertical + shadow,
      rule,
      vertical + " <1>    Sound ON       " + vertical + shadow,
      vertical + " <2>    Sound OFF      " + vertical + shadow,
      rule,
      vertical + " Choose One:           " + vertical + shadow,
      Repeat(1, 200) + Repeat(23, 205) + Repeat(1, 188) + shadow,
  };
  int row = 8;
  for (const std::string& text : rows) {
    MoveCursor(row++, 28);
    WriteLine(text);
  }
  MoveCursor(16, 29);
  WriteLine(std::string(26, kLightShade));
}

}  // namespace

Step ShowSoundToggle() {
  if (DisplayMode == 1) {
    ShowMonochromeStyle();
  } else {
    ShowColourStyle();
  }
  MoveCursor(14, 41);  // just after "Choose One:"
  // Any number is kept as typed; the drills treat all but 1 and 2 as at start-up.
  SoundSetting = ReadTypedLine(" ", false, InputKind::Number).number;
  return Step::MainMenu;
}
