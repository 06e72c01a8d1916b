// Support routines: text straight into the grid, framed boxes, windows that save and restore the
// cells they cover, and the adapter probe.
#pragma once

#include <string_view>

#include "console/platform.h"

// Border styles: DrawFrame knows single ┌─┐│└┘ and double ╔═╗║╚╝ lines (any other value draws a
// box of blanks); OpenWindow has nine, 0-8 (0 blanks, 3-8 mixed lines and tee-shaped top corners;
// others mean 1).
inline constexpr int kSingleLineFrame = 1, kDoubleLineFrame = 2;
// OpenWindow's shadows, one cell wide, below the window and on one side.
inline constexpr int kNoShadow = 0, kShadowLeft = 1, kShadowRight = 2;
// OpenWindow's explode: 1 grows the window open from its middle, anything else draws it at once.
inline constexpr int kDrawAtOnce = 0, kZoomOpen = 1;

// A rectangle of cells: its top left cell, then its height and width in cells.
struct CellArea {
  int top, left, height, width;
};
// How DrawFrame draws its box: the border style, and the attribute of the border and of the
// blanked interior.
struct FrameLook {
  int style, attribute;
};
// How OpenWindow draws its window: the attribute of its border and interior, the border style,
// the shadow and the explode.
struct WindowLook {
  int attribute, style, shadow, explode;
};

// Writes the text's glyphs from the cell on, in the attribute, wrapping at column 80; the cursor
// does not move. A row off the screen means row 25, a column off the screen column 80.
void WriteAt(int row, int column, std::string_view text, int attribute);
// Draws a framed box, its interior blanked, with WriteAt; nothing for a height or width below 3.
void DrawFrame(const CellArea& area, const FrameLook& look);
// Saves the cells the window and its shadow cover, then draws it; nothing at all happens when it
// would reach below row 23 or right of column 78, or when the window store has no room for it.
void OpenWindow(const CellArea& area, const WindowLook& look);
// Puts back the cells the newest open window covered and forgets it; nothing when none is open.
void CloseWindow();

// The window store's size: the saved windows' bytes stay below it.
inline constexpr int kWindowStackBytes = 8192;
// Bytes the open windows take in the store (6 for each, and 2 for each cell it saved).
int WindowStackBytesUsed();
// How many windows are open.
int OpenWindowCount();
// Empties the window store (part of the console's power-on reset).
void ResetWindowStack();

// The adapter class of what the video BIOS reports (0 monochrome, 2 colour, 7-10 the EGA kinds).
int ProbeAdapterClass(const VideoAdapter& adapter);
// The display mode an adapter class gets: 1 monochrome text, 2 colour text, 3 EGA.
int DisplayModeForClass(int adapter_class);
