// The results table of AnswerTally: ruled with line characters on the text screen, or with pixel
// lines on the graphics surface in display mode 3; headings and counts at the same cells in both.
#include "screens/results_table.h"

#include <array>
#include <string>
#include <string_view>

#include "console/graphics.h"
#include "console/keyboard.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "console/timing.h"
#include "program/program_state.h"

namespace {

constexpr char kBlank = ' ';

// The horizontal line characters that fill the frame between its rule columns.
constexpr char kLight = static_cast<char>(196);   // ─
constexpr char kDouble = static_cast<char>(205);  // ═

// The frame's rule columns; a row is its code page 437 character at each rule column and the
// fill up to the next one.
constexpr std::array<int, 6> kRuleColumns = {6, 25, 37, 49, 61, 72};
constexpr int kFrameLeft = kRuleColumns.front();

struct FrameRow {
  std::array<unsigned char, 6> rules;  // at the rule columns
  std::array<char, 5> fills;           // between one rule column and the next
};

constexpr FrameRow kTopRow = {{218, 210, 196, 196, 194, 191},
                              {kLight, kLight, kLight, kLight, kLight}};
constexpr FrameRow kHeadingRow = {{179, 186, 32, 32, 179, 179},
                                  {kBlank, kBlank, kBlank, kBlank, kBlank}};
constexpr FrameRow kTryRuleRow = {{179, 199, 194, 194, 180, 179},
                                  {kBlank, kLight, kLight, kLight, kBlank}};
constexpr FrameRow kCellRow = {{179, 186, 179, 179, 179, 179},
                               {kBlank, kBlank, kBlank, kBlank, kBlank}};
constexpr FrameRow kDoubleRuleRow = {{198, 206, 216, 216, 216, 181},
                                     {kDouble, kDouble, kDouble, kDouble, kDouble}};
constexpr FrameRow kRuleRow = {{195, 215, 197, 197, 197, 180},
                               {kLight, kLight, kLight, kLight, kLight}};
constexpr FrameRow kBottomRow = {{192, 208, 193, 193, 193, 217},
                                 {kLight, kLight, kLight, kLight, kLight}};

// Rows 5 to 17 of the screen.
constexpr std::array<const FrameRow*, 13> kFrame = {
    &kTopRow,  &kHeadingRow, &kTryRuleRow, &kCellRow, &kDoubleRuleRow, &kCellRow,  &kRuleRow,
    &kCellRow, &kRuleRow,    &kCellRow,    &kRuleRow, &kCellRow,       &kBottomRow};
constexpr int kFrameTop = 5;

// The row as the screen shows it from the left rule column on.
std::string FrameText(const FrameRow& row) {
  std::string text;
  for (std::size_t i = 0; i < row.rules.size(); ++i) {
    text += static_cast<char>(row.rules[i]);
    if (i < row.fills.size()) text.append(kRuleColumns[i + 1] - kRuleColumns[i] - 1, row.fills[i]);
  }
  return text;
}

// Writes one frame row: runs of line characters as texts, gaps reached with TabToColumn, the
// last run ending the line.
void WriteFrameRow(const FrameRow& row) {
  const std::string text = FrameText(row);
  std::size_t start = 0;
  while (start < text.size()) {
    if (text[start] == kBlank) {
      const std::size_t end = text.find_first_not_of(kBlank, start);
      TabToColumn(kFrameLeft + static_cast<int>(end));
      start = end;
      continue;
    }
    const std::size_t end = text.find(kBlank, start);
    if (end == std::string::npos) {
      WriteLine(std::string_view(text).substr(start));
      return;
    }
    WriteText(std::string_view(text).substr(start, end - start));
    start = end;
  }
}

void DrawTextFrame() {
  for (std::size_t i = 0; i < kFrame.size(); ++i) {
    const int row = kFrameTop + static_cast<int>(i);
    // Rows 5 and 7 are placed directly; the others continue on the next line and reach the
    // frame with blanks.
    if (row == 5 || row == 7) {
      MoveCursor(row, kFrameLeft);
    } else {
      TabToColumn(kFrameLeft);
    }
    WriteFrameRow(*kFrame[i]);
  }
}

void OpenTextVariant() {
  if (DisplayMode == 2) SetColours(15);
  ClearScreen();
  MoveCursor(3, 36);
  WriteLine("RESULTS");
  MoveCursor(4, 36);
  WriteLine("-------");
  CountedPause(2000);
  DrawTextFrame();
}

void OpenGraphicsVariant() {
  SetScreenMode(ScreenMode::Graphics);
  ClearScreen();
  SetColours(15, 1);
  MoveCursor(3, 40);
  WriteLine("RESULTS");
  DrawLine(312, 42, 366, 42);

  SetColours(15, 1);
  int y = 34;
  for (int rule = 1; rule <= 7; ++rule) {
    y += 28;
    if (rule == 2) {
      DrawLine(191, y, 490, y);  // under "CORRECT ANSWERS", across the try columns only
    } else if (rule == 3) {
      DrawLine(50, y + 1, 580, y + 1);  // doubled under the headings
      DrawLine(50, y, 580, y);
    } else {
      DrawLine(50, y, 580, y);
    }
  }
  for (int x : {50, 51, 190, 191}) DrawLine(x, 62, x, 230);
  for (int x : {290, 390}) DrawLine(x, 90, x, 230);
  for (int x : {490, 579, 580}) DrawLine(x, 62, x, 230);
}

struct Heading {
  int row;
  int column;
  std::string_view text;
};

constexpr Heading kHeadings[] = {
    {6, 12, "PROBLEM"},  {6, 36, "CORRECT ANSWERS"}, {6, 65, "WRONG"},          {7, 13, "TYPE"},
    {7, 64, "ANSWERS"},  {8, 27, "1st TRY"},         {8, 40, "2nd TRY"},        {8, 53, "3rd TRY"},
    {10, 9, "ADDITION"}, {12, 9, "SUBTRACTION"},     {14, 9, "MULTIPLICATION"}, {16, 9, "DIVISION"},
};

// A count ends in the column before its anchor, so its trailing blank falls on the anchor and
// no count reaches a rule column. The narrower wrong-answers column anchors at 71.
int AnchorColumn(int outcome) {
  return outcome == 4 ? 71 : 21 + 13 * outcome;
}

void WriteHeadingsAndCounts() {
  for (const Heading& heading : kHeadings) {
    MoveCursor(heading.row, heading.column);
    WriteLine(heading.text);
  }
  for (int operation = 1; operation <= 4; ++operation) {
    for (int outcome = 1; outcome <= 4; ++outcome) {
      const float count = AnswerTally[operation][outcome];
      if (count == 0) continue;  // a zero is never written
      const int width = static_cast<int>(NumberText(count).size());
      MoveCursor(8 + 2 * operation, AnchorColumn(outcome) - width);
      WriteNumberLine(count);
    }
  }
  MoveCursor(18, 10);
  WriteLine("Press the <Enter/Return> key....");
}

}  // namespace

Step ShowResults() {
  if (DisplayMode == 3) {
    OpenGraphicsVariant();
  } else {
    OpenTextVariant();
  }
  WriteHeadingsAndCounts();
  while (WaitForKey() != CharacterKey(kEnterCode)) {
  }
  return Step::Quit;
}
