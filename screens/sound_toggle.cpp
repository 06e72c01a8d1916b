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

namespace {

std::string Repeat(int count, int code) {
  return std::string(count, static_cast<char>(code));
}

// Writes the pieces of a row in their foregrounds, on whatever background is set.
void WritePiece(int foreground, std::string_view text) {
  SetColours(foreground);
  WriteText(text);
}
void WriteLastPiece(int foreground, std::string_view text) {
  SetColours(foreground);
  WriteLine(text);
}

void ShowColourStyle() {
  SetScreenMode(ScreenMode::Text);
  ClearScreen();
  SetColours(15, 1);
  ShadeBackdrop();
  SetColours(15, 1);
  DrawFrame(8, 28, 8, 28, 2, 3);
  MoveCursor(9, 30);
  WritePiece(13, "     SOUND TOGGLE      ");
  MoveCursor(11, 30);
  WritePiece(5, " <");
  WritePiece(15, "1");
  WritePiece(5, "> ");
  WriteLastPiece(15, "   Sound ON       ");
  MoveCursor(12, 30);
  WritePiece(5, " <");
  WritePiece(15, "2");
  WritePiece(5, "> ");
  WriteLastPiece(15, "   Sound OFF      ");
  MoveCursor(14, 30);
  WriteLastPiece(15, "Choose One:           ");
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
