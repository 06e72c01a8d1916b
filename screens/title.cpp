// The title screen: the program's name held for a few seconds, as a drawn box on the text styles
// and as a zooming window on the EGA style. It reads no key, so keys typed now wait for later.
#include "screens/title.h"

#include <string>

#include "console/glyphs.h"
#include "console/screen.h"
#include "console/timing.h"
#include "console/toolbox.h"
#include "program/program_state.h"
#include "screens/coloured_text.h"

namespace {

constexpr int kHoldTicks = 61;
// The release. On the text styles it is written from column 18, left of the box whose border
// stands at column 22, so four characters at most leave the box whole.
constexpr char kNotice[] = "v1.0";
static_assert(sizeof kNotice - 1 <= 4);

void ShowTextStyle() {
  const std::string rule(36, kBoxHorizontal);
  MoveCursor(11, 22);
  WriteLine(kBoxBottomLeft + rule + kBoxBottomRight);
  MoveCursor(8, 22);
  WriteLine(kBoxTopLeft + rule + kBoxTopRight);
  MoveCursor(9, 22);
  WriteText(std::string(1, kBoxVertical));
  TabToColumn(59);
  WriteText(std::string(1, kBoxVertical));
  MoveCursor(10, 22);
  WriteText(std::string(1, kBoxVertical));
  TabToColumn(59);
  WriteLine(std::string(1, kBoxVertical));

  if (DisplayMode == 2) SetColours(7);
  MoveCursor(9, 27);
  WriteLine(">>> P I L A  T R E V O K <<<");
  MoveCursor(10, 18);
  WriteLine(kNotice);
  PauseTicks(kHoldTicks);
  if (DisplayMode == 2) SetColours(3);
}

void ShowWindowStyle() {
  SetScreenMode(ScreenMode::Text);
  ClearScreen();
  // Each full row carries the cursor on, so the dots reach column 80 without any scrolling.
  for (int row = 1; row <= 23; ++row) WriteText(std::string(80, kLightShade));
  OpenWindow(
      {.top = 6, .left = 20, .height = 7, .width = 40},
      {.attribute = 15, .style = kDoubleLineFrame, .shadow = kShadowRight, .explode = kZoomOpen});

  MoveCursor(7, 26);
  WritePieces({{10, ">"},
               {14, ">"},
               {4, ">"},
               {13, " Dovrin-Sute Presents "},
               {4, "<"},
               {14, "<"},
               {10, "<"}});
  WriteLine();

  MoveCursor(9, 30);
  SetColours(15);
  WriteLine("P I L A  T R E V O K");
  MoveCursor(11, 22);
  SetColours(11);
  WriteLine(kNotice);
  SetColours(15);
  PauseTicks(kHoldTicks);
}

}  // namespace

Step ShowTitle() {
  if (DisplayMode == 3)
    ShowWindowStyle();
  else
    ShowTextStyle();
  return Step::Instructions;
}
