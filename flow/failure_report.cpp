// The failure report: the code number, blanks to the next 14-column print zone and the place
// number at the cursor, then the same once more for standard error.
#include "flow/failure_report.h"

#include <string>

#include "console/keyboard.h"
#include "console/number_format.h"
#include "console/screen.h"

void FailureReport(const Failure& failure) {
  WriteInteger(failure.code);
  // Blanks up to the start of the next 14-column print zone.
  const int zone = ((CursorColumn() - 1) / 14 + 1) * 14 + 1;
  while (CursorColumn() < zone && CursorColumn() <= kColumns) PutChar(' ');
  WriteInteger(failure.place);
  NewLine();
  // The report once more, as it reads from the start of a line, for standard error: the screen it
  // was written on goes when the terminal is restored.
  std::string report = FormatInteger(failure.code) + " ";
  report.resize(14, ' ');
  report += FormatInteger(failure.place);
  ProgramEnd end{1, report + "\nfailure " + std::to_string(failure.code) +
                        (failure.code == kIllegalFunctionCall ? " (Illegal function call)" : "") +
                        " at place " + std::to_string(failure.place)};
  if (!CurrentPlatform().PupilSeesStandardError()) {
    // A window closed on the report: it was seen, and the run ends as a failure.
    EndingWith(end);
    WaitForKey();
  }
  EndRun(std::move(end));
}
