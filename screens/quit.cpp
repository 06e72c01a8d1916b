// The quit question after the results table, and the farewell that ends the program.
#include "screens/quit.h"

#include <string>

#include "console/keyboard.h"
#include "console/screen.h"
#include "console/timing.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "screens/backdrop.h"

Step ShowQuit() {
  if (DisplayMode == 2) SetColours(7);
  ClearScreen();
  // Display mode 3 comes here from the graphics surface of the results table.
  if (DisplayMode != 1) SetScreenMode(ScreenMode::Text);
  ShadeBackdrop();
  OpenWindow(
      {.top = 10, .left = 25, .height = 6, .width = 34},
      {.attribute = 3, .style = kDoubleLineFrame, .shadow = kShadowLeft, .explode = kZoomOpen});
  MoveCursor(11, 27);
  WriteLine("Are you sure you want to quit?");
  MoveCursor(13, 32);
  WriteLine("<Y>es or <N>o");
  for (;;) {
    const std::string key = WaitForKey();
    if (key == "Y" || key == "y") return Step::Farewell;
    if (key == "N" || key == "n") {
      // The menu redraws the whole screen, so closing shows nothing; it only gives the window's
      // room back to the window store, which repeated No answers would otherwise fill.
      CloseWindow();
      return Step::MainMenu;
    }
  }
}

Step ShowFarewell() {
  CloseWindow();  // the quit window
  ClearScreen();
  ShadeBackdrop();
  OpenWindow(
      {.top = 9, .left = 24, .height = 6, .width = 33},
      {.attribute = 3, .style = kDoubleLineFrame, .shadow = kShadowLeft, .explode = kDrawAtOnce});
  if (DisplayMode == 1) {
    // The plain style blanks over the window's left edge and closes the first line with a
    // double vertical of its own.
    MoveCursor(11, 24);
    WriteBlanks(8);
    WriteText("Thank-You for using");
    WriteLine(std::string(1, static_cast<char>(186)));
    MoveCursor(12, 24);
    WriteBlanks(5);
    WriteLine("P i l a T r e v o k");
  } else {
    MoveCursor(11, 30);
    WriteText("Thank-You for using");
    MoveCursor(12, 31);
    WriteText("P i l a T r e v o k");
  }
  MoveCursor(15, 25);
  CountedPause(6900);
  CloseWindow();
  SetScreenMode(ScreenMode::Text);
  ClearScreen();
  EndProgram();
}
