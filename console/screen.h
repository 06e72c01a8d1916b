// The emulated text screen and graphics surface: grid, cursor, colours, palette and the write
// operations every screen is built from.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/platform.h"

// A console operation that cannot be carried out; the program's failure report shows it.
struct Failure {
  int code = 0;   // 5: "Illegal function call"
  int place = 0;  // which part of the program was running
};
inline constexpr int kIllegalFunctionCall = 5;

// Thrown to end the run (EndProgram, the break of line input, a closed window, a signal).
struct ProgramEnd {
  explicit ProgramEnd(int exit_status = 0, std::string text = {})
      : status(exit_status), message(std::move(text)) {}
  int status;
  std::string message;  // for standard error once the terminal is restored; empty for none
};

// Connects the console to a presenter and puts it in its power-on state: text screen, default
// palette, colours 7 on 0, cursor hidden, empty key buffer, tone queue and window store, random
// state at its start value. Tests call it once per case.
void AttachPlatform(Platform& platform);
Platform& CurrentPlatform();
const ScreenState& CurrentScreen();
KeyBuffer& Keys();

// The place number that a failure reports; the flow sets it as each screen starts.
void SetFailurePlace(int place);
[[noreturn]] void FailIllegalCall();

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

// Restores what EndProgram restores, without ending: the exit path of main uses it too.
void RestoreConsole();
