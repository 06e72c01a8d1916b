// The emulated text screen and graphics surface: grid, cursor, colours, palette and the write
// operations every screen is built from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/host.h"
#include "console/platform.h"

// The screen back to its power-on state: text mode, default palette, colours 7 on 0, cleared.
void ResetScreen();

// The operations of the text screen.
void SetScreenMode(ScreenMode mode);
void ClearScreen();
void MoveCursor(int row, int column);
void SetColours(int foreground);
void SetColours(int foreground, int background);
void WriteText(std::string_view text);
void WriteLine(std::string_view text = {});
void WriteNumber(float value);
void WriteNumberLine(float value);
void WriteInteger(long value);  // integer-type numbers: only the failure report prints them
std::string NumberText(float value);
void TabToColumn(int column);
void WriteBlanks(int count);
[[noreturn]] void EndProgram();

// Lower-level access for the other console modules (line editor, windows, lines).
ScreenMode CurrentMode();
int CursorRow();
int CursorColumn();
int ForegroundColour();
std::uint8_t CurrentAttribute();
void PutChar(std::uint8_t glyph);  // one character at the cursor, without the item rule
void NewLine();
void SetCell(int row, int column, Cell cell);  // straight into the grid; the cursor stays
Cell GetCell(int row, int column);
void SetPixel(int x, int y, int colour);
void ShowCursor(bool visible, bool insert = false);
void MarkChanged();

// Restores what EndProgram restores, without ending: every end of a run does it first.
void RestoreConsole();
