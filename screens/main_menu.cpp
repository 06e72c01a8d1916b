// The main menu: a light-bar menu in two windows on the EGA style, a drawn menu chosen by digit
// on the text styles, and the dispatch of the chosen entry.
#include "screens/main_menu.h"

#include <string>

#include "console/glyphs.h"
#include "console/keyboard.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "screens/backdrop.h"
#include "screens/coloured_text.h"

namespace {

constexpr int kEntries = 6;

Step Dispatch(int entry) {
  switch (entry) {
    case 1:
    case 2:
    case 3:
    case 4:
      Operation = entry;
      return Step::Drill;
    case 5:
      return Step::SoundToggle;
    default:
      return Step::Results;
  }
}

// Opens a window and says whether the store took it: a full store draws nothing and keeps
// nothing, and then there is nothing of ours to close.
bool OpenWindowKept(const CellArea& area, const WindowLook& look) {
  const int before = OpenWindowCount();
  OpenWindow(area, look);
  return OpenWindowCount() > before;
}

void DrawLightBarEntries() {
  for (int i = 1; i <= kEntries; ++i) {
    MoveCursor(8 + i, 32);
    if (MenuSelection == static_cast<float>(i))
      SetColours(1, 7);
    else
      SetColours(7, 1);
    WriteLine(MenuLabels[i]);
  }
}

Step ShowLightBarMenu() {
  SetColours(15, 1);
  SetScreenMode(ScreenMode::Text);
  ClearScreen();
  ShadeBackdrop();

  int kept = 0;
  kept += OpenWindowKept(
      {.top = 3, .left = 24, .height = 3, .width = 30},
      {.attribute = 15, .style = kDoubleLineFrame, .shadow = kShadowLeft, .explode = kZoomOpen});

  MoveCursor(4, 25);
  SetColours(5);
  WriteBlanks(3);
  WritePieces({{5, ">"},
               {4, ">"},
               {3, ">"},
               {11, ">  "},
               {13, "Pila Trevok  "},
               {11, "<"},
               {3, "<"},
               {4, "<"},
               {5, "<"}});

  // Its explode is 2, not 1: the box is drawn at once.
  kept += OpenWindowKept(
      {.top = 8, .left = 27, .height = 8, .width = 25},
      {.attribute = 15, .style = kDoubleLineFrame, .shadow = kShadowLeft, .explode = 2});

  // The entries are drawn once before the first key is read; any key but Up, Down and Enter
  // only draws them again.
  std::string key = " ";
  while (key != CharacterKey(kEnterCode)) {
    if (key.empty()) key = WaitForKey();
    if (key == ExtendedKey(kUpScan)) MenuSelection -= 1;
    if (key == ExtendedKey(kDownScan)) MenuSelection += 1;
    if (MenuSelection == 7) MenuSelection = 1;
    if (MenuSelection == 0) MenuSelection = 6;
    DrawLightBarEntries();
    if (key != CharacterKey(kEnterCode)) key.clear();
  }

  // Every screen that follows clears the whole screen, so giving back the menu's windows shows
  // nothing, and it keeps the store from filling over a long run. The colours of the last entry
  // drawn stay in force.
  for (; kept > 0; --kept) CloseWindow();
  return Dispatch(static_cast<int>(MenuSelection));
}

Step ShowDrawnMenu() {
  ClearScreen();
  ShadeBackdrop();

  const std::string shadow2(2, kLightShade);
  const std::string title_rule(30, kBoxHorizontal);
  const std::string entry_rule(23, kBoxHorizontal);
  static const char* const kEntryTexts[kEntries] = {
      "  <1> Addition         ", "  <2> Subtraction      ", "  <3> Multiplication   ",
      "  <4> Division         ", "  <5> Toggle Sound     ", "  <6> End Program      ",
  };
  const std::string vertical(1, kBoxVertical);

  MoveCursor(3, 24);
  WriteLine(kBoxTopLeft + title_rule + kBoxTopRight);
  MoveCursor(4, 24);
  WriteLine(vertical + "    >>>> Pila Trevok <<<<     " + vertical + shadow2);
  MoveCursor(5, 24);
  WriteLine(kBoxBottomLeft + title_rule + kBoxBottomRight + shadow2);
  MoveCursor(6, 25);
  WriteLine(std::string(33, kLightShade));
  MoveCursor(8, 28);
  WriteLine(kBoxTopLeft + entry_rule + kBoxTopRight);
  for (int i = 0; i < kEntries; ++i) {
    MoveCursor(9 + i, 28);
    WriteLine(vertical + kEntryTexts[i] + vertical + shadow2);
  }
  MoveCursor(15, 28);
  WriteLine(kBoxBottomLeft + entry_rule + kBoxBottomRight + shadow2);
  MoveCursor(16, 29);
  WriteLine(std::string(26, kLightShade));

  // Only the digits 1 to 6 choose; any other key is passed over and the menu waits on.
  for (;;) {
    const std::string key = WaitForKey();
    if (key.size() == 1 && key[0] >= '1' && key[0] <= '6') return Dispatch(key[0] - '0');
  }
}

}  // namespace

Step ShowMainMenu() {
  return DisplayMode == 3 ? ShowLightBarMenu() : ShowDrawnMenu();
}
