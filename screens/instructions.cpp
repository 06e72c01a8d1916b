// The instructions question asked once after the title, and the one-page instructions.
#include "screens/instructions.h"

#include <initializer_list>
#include <string_view>

#include "console/keyboard.h"
#include "console/pc_keys.h"
#include "console/screen.h"
#include "program/program_state.h"
#include "screens/coloured_text.h"

namespace {

// Writes the pieces of one row from its start, the last one ending the line.
void WriteColouredRow(int row, int column, std::initializer_list<Piece> pieces) {
  MoveCursor(row, column);
  WritePiecesLine(pieces);
}

// Sets no colours, so the row appears in whatever colours are current.
void WritePlainRow(int row, int column, std::string_view text) {
  MoveCursor(row, column);
  WriteLine(text);
}

// Neither form of the question ends its line, so the cursor stays right after the bracket for the
// answer. The coloured form also leaves foreground 11 set.
void AskQuestion() {
  MoveCursor(12, 4);
  if (DisplayMode == 1) {
    WriteText("WOULD YOU LIKE INSTRUCTIONS [Y/N]");
    return;
  }
  WritePieces(
      {{3, "WOULD YOU LIKE INSTRUCTIONS "}, {11, "["}, {7, "Y"}, {5, "/"}, {7, "N"}, {11, "]"}});
}

void ShowColouredPage() {
  WriteColouredRow(
      1, 25, {{10, "*"}, {5, "*"}, {3, "*"}, {7, " INSTRUCTIONS "}, {3, "*"}, {5, "*"}, {10, "*"}});
  WriteColouredRow(3, 1,
                   {{5, "("},
                    {11, "1"},
                    {5, ") "},
                    {15, "Select the type of problems. There are four from the main menu."}});
  WriteColouredRow(
      5, 1,
      {{5, "("}, {11, "2"}, {5, ") "}, {15, "Choose the number of problems you want to do."}});
  WriteColouredRow(7, 1,
                   {{5, "("},
                    {11, "3"},
                    {5, ") "},
                    {15, "Return to the main menu for another catagory or to end the tutorial."}});
  WriteColouredRow(10, 1, {{13, "PRESS THE ENTER KEY FOR THE MAIN MENU."}});
}

// Has the same wording as ShowColouredPage, so a change to the text belongs in both; only the
// closing prompt sits elsewhere, on row 15 instead of 10.
void ShowPlainPage() {
  WritePlainRow(1, 25, "*** INSTRUCTIONS ***");
  WritePlainRow(3, 1, "1. Select the type of problems. There are four from the main menu.");
  WritePlainRow(5, 1, "2. Choose the number of problems you want to do.");
  WritePlainRow(7, 1, "3. Return to the main menu for another catagory or to end the tutorial.");
  WritePlainRow(15, 1, "PRESS THE ENTER KEY FOR THE MAIN MENU.");
}

}  // namespace

// Asks the question, reads a line and, unless declined, shows the page for the current DisplayMode
// until Enter is pressed. Both ways out return the main menu step.
Step ShowInstructions() {
  ClearScreen();
  AskQuestion();
  // Only a plain N declines; anything else, an empty line or "no" included, shows the page.
  const TypedValue answer = ReadTypedLine("", true, InputKind::Text);
  if (answer.text == "N" || answer.text == "n") return Step::MainMenu;

  // The question on row 12 has to be cleared here, since neither page writes to that row and it
  // would remain between the lines.
  ClearScreen();
  if (DisplayMode == 1) {
    ShowPlainPage();
  } else {
    ShowColouredPage();
  }
  // Other keys are read and dropped, so the page stays up until Enter arrives.
  while (WaitForKey() != CharacterKey(kEnterCode)) {
  }
  return Step::MainMenu;
}
