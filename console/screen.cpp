// The console's screen state and its write operations: cursor with pending wrap, the scrolling
// text window of rows 1-24, colours, palette and the two screen modes.
#include "console/screen.h"

#include <algorithm>

#include "console/font.h"
#include "console/number_format.h"
#include "console/timing.h"

namespace {

// Indexed by the four-bit colour number a pixel or attribute holds. The entries are not the
// numbers themselves: colour 6 maps to 20, and colours 8 to 15 map to 56 to 63.
constexpr std::array<std::uint8_t, 16> kDefaultPalette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                          56, 57, 58, 59, 60, 61, 62, 63};
constexpr int kWindowRows = 24;  // rows 1-24 scroll; row 25 never does

// The colours that writes use, as SetColours left them.
struct CurrentColours {
  int foreground = 7;
  int background = 0;  // text screen only; the graphics background lives in palette entry 0
  bool blink = false;
};

CurrentColours colours;

ScreenState& S() {
  return ScreenMemory();
}
// Rows and columns count from 1 and are not checked here, so callers must pass a position inside
// the grid.
Cell& CellAt(int row, int column) {
  return S().cells[(row - 1) * kColumns + (column - 1)];
}

// Redraws the whole cell from the grid: clear glyph bits are written as 0, which wipes whatever
// pixels stood there. Only the low four attribute bits matter.
void PaintCell(int row, int column) {
  const Cell& cell = CellAt(row, column);
  const std::uint8_t* rows = GlyphRows(cell.glyph);
  const std::uint8_t ink = cell.attribute & 0x0F;
  for (int y = 0; y < kCellHeightPx; ++y) {
    std::uint8_t* line = &S().pixels[((row - 1) * kCellHeightPx + y) * kWidthPx + (column - 1) * 8];
    for (int x = 0; x < kCellWidthPx; ++x) line[x] = (rows[y] & (0x80 >> x)) ? ink : 0;
  }
}

void ScrollWindow() {
  auto& cells = S().cells;
  // Copying forwards is sound although the ranges overlap, because the destination starts before
  // the source. Both ranges stop short of row 25.
  std::copy(cells.begin() + kColumns, cells.begin() + kWindowRows * kColumns, cells.begin());
  const Cell blank{' ', CurrentAttribute()};
  std::fill(cells.begin() + (kWindowRows - 1) * kColumns, cells.begin() + kWindowRows * kColumns,
            blank);
  // Pixels are moved rather than repainted from the cells, so dots placed by SetPixel scroll along
  // with the text.
  if (S().mode == ScreenMode::Graphics) {
    auto& px = S().pixels;
    const int row_px = kCellHeightPx * kWidthPx;
    std::copy(px.begin() + row_px, px.begin() + kWindowRows * row_px, px.begin());
    std::fill(px.begin() + (kWindowRows - 1) * row_px, px.begin() + kWindowRows * row_px, 0);
  }
}

// Keeps an item whole where it can: at column 75 six characters fit, so a seventh sends the entire
// item to the next row. An item starting in column 1 stays there and wraps inside PutChar.
void WriteItem(std::string_view text) {
  const int length = static_cast<int>(text.size());
  const int column = S().cursor_column;
  if (length > 81 - column && column > 1) NewLine();
  for (char c : text) PutChar(static_cast<std::uint8_t>(c));
  MarkChanged();
}

// Reads the mode and current colours, so callers must set both first.
void ClearAll() {
  const Cell blank{' ', CurrentAttribute()};
  S().cells.fill(blank);
  if (S().mode == ScreenMode::Graphics) S().pixels.fill(0);
  S().cursor_row = 1;
  S().cursor_column = 1;
  MarkChanged();
}

}  // namespace

void ResetScreen() {
  colours = CurrentColours{};
  // Field by field: the graphics memory is blank in text mode already, and rebuilding it would
  // touch every page of it before the first screen.
  ScreenState& screen = S();
  // This must precede the mode change below, since ClearAll leaves the pixels alone in text mode.
  if (screen.mode != ScreenMode::Text) screen.pixels.fill(0);
  screen.mode = ScreenMode::Text;
  screen.palette = kDefaultPalette;
  screen.cursor_visible = false;
  screen.cursor_insert = false;
  ClearAll();
}

// The generation never repeats, even across a console reset, so a presenter never mistakes a new
// screen for the one it showed last.
void MarkChanged() {
  static std::uint64_t generations = 0;
  S().generation = ++generations;
}

ScreenMode CurrentMode() {
  return S().mode;
}
int CursorRow() {
  return S().cursor_row;
}
int CursorColumn() {
  return S().cursor_column;
}
int ForegroundColour() {
  return colours.foreground;
}

std::uint8_t CurrentAttribute() {
  if (S().mode == ScreenMode::Graphics) return static_cast<std::uint8_t>(colours.foreground);
  // Colour 14 on 1 with blink gives 14 + 16 + 128 = 158.
  return static_cast<std::uint8_t>(colours.foreground | (colours.background << 4) |
                                   (colours.blink ? 0x80 : 0));
}

void PutChar(std::uint8_t glyph) {
  // Column 81 is the pending wrap: a glyph in column 80 leaves the cursor there, and the row
  // changes only when another glyph follows. Filling row 24 exactly therefore does not scroll yet.
  if (S().cursor_column == 81) NewLine();
  SetCell(S().cursor_row, S().cursor_column, Cell{glyph, CurrentAttribute()});
  ++S().cursor_column;
}

void NewLine() {
  S().cursor_column = 1;
  if (S().cursor_row < kWindowRows) {
    ++S().cursor_row;
  } else {
    // From row 25 the cursor also lands on row 24, and the window scrolls.
    S().cursor_row = kWindowRows;
    ScrollWindow();
  }
  MarkChanged();
}

void SetCell(int row, int column, Cell cell) {
  CellAt(row, column) = cell;
  // The cell has to be stored first, because PaintCell reads it back from the grid.
  if (S().mode == ScreenMode::Graphics) PaintCell(row, column);
  MarkChanged();
}

Cell GetCell(int row, int column) {
  return CellAt(row, column);
}

void SetPixel(int x, int y, int colour) {
  S().pixels[y * kWidthPx + x] = static_cast<std::uint8_t>(colour);
  MarkChanged();
}

void ShowCursor(bool visible, bool insert) {
  S().cursor_visible = visible;
  S().cursor_insert = insert;
  MarkChanged();
}

void SetScreenMode(ScreenMode mode) {
  // Asking for the current mode clears nothing and keeps colours and palette.
  if (mode == S().mode) return;
  S().mode = mode;
  // Text mode keeps the graphics memory blank, so that a clear in text mode need not touch it.
  if (mode == ScreenMode::Text) S().pixels.fill(0);
  S().palette = kDefaultPalette;
  colours.foreground = mode == ScreenMode::Text ? 7 : 15;
  colours.background = 0;
  colours.blink = false;
  ClearAll();
}

void ClearScreen() {
  ClearAll();
}

void MoveCursor(int row, int column) {
  if (row < 1 || row > kRows || column < 1 || column > kColumns) FailIllegalCall();
  S().cursor_row = row;
  S().cursor_column = column;
  MarkChanged();
}

void SetColours(int foreground) {
  if (S().mode == ScreenMode::Text) {
    if (foreground < 0 || foreground > 31) FailIllegalCall();
    colours.foreground = foreground % 16;
    colours.blink = foreground >= 16;
  } else {
    if (foreground < 0 || foreground > 15) FailIllegalCall();
    colours.foreground = foreground;
  }
}

void SetColours(int foreground, int background) {
  if (S().mode == ScreenMode::Text) {
    // Both values are checked before either is stored, and the foreground is then split by the
    // one-argument overload. Background 9 becomes 1.
    if (foreground < 0 || foreground > 31 || background < 0 || background > 15) FailIllegalCall();
    SetColours(foreground);
    colours.background = background % 8;
  } else {
    if (foreground < 0 || foreground > 15 || background < 0 || background > 63) FailIllegalCall();
    colours.foreground = foreground;
    // Changes the background of the whole picture at once without rewriting a pixel, whereas text
    // colours affect later writes only.
    S().palette[0] = static_cast<std::uint8_t>(background);
    MarkChanged();
  }
}

void WriteText(std::string_view text) {
  WriteItem(text);
}

void WriteLine(std::string_view text) {
  WriteItem(text);
  NewLine();
}

std::string NumberText(float value) {
  return FormatSingle(value);
}
void WriteNumber(float value) {
  // The trailing blank belongs to the item, so it counts when WriteItem decides whether the number
  // fits.
  WriteItem(FormatSingle(value) + " ");
}
void WriteNumberLine(float value) {
  WriteLine(FormatSingle(value) + " ");
}
void WriteInteger(long value) {
  WriteItem(FormatInteger(value) + " ");
}

void TabToColumn(int column) {
  // Columns beyond 80 wrap round and those below 1 count as 1: 85 gives 5. From column 10 that
  // means a new line and four blanks.
  const int target = (std::max(column, 1) - 1) % kColumns + 1;
  int blanks = target - S().cursor_column;
  if (S().cursor_column > target) {
    NewLine();
    blanks = target - 1;
  }
  for (int i = 0; i < blanks; ++i) PutChar(' ');
  MarkChanged();
}

void WriteBlanks(int count) {
  // Whole rows drop out: 85 writes five blanks, 80 or a negative count none.
  for (int i = 0; i < std::max(count, 0) % kColumns; ++i) PutChar(' ');
  MarkChanged();
}

// AttachPlatform hands this to the host as its restore step. A run ending in text mode keeps its
// last screen, since SetScreenMode then returns early.
void RestoreConsole() {
  if (!HostAttached()) return;
  SilenceTones();
  SetScreenMode(ScreenMode::Text);  // the program starts on the text screen
  // Needed for that early return, which skips the palette.
  S().palette = kDefaultPalette;
  ShowCursor(true);
}

void EndProgram() {
  EndRun(ProgramEnd{0});
}
